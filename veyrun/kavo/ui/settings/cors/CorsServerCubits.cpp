/*
 * Runs the server-add form, the stored server list and the mount-point history as three
 * controllers over one store, CorsConfig. The public calls return at once: they start a detached
 * coroutine that first awaits the configuration, then reads or writes it. Results come back as
 * emitted states or as success and failure notifications. The server list loads itself and then
 * follows the store, while the history loads on request and again after a removal.
 */
#include "kavo/ui/settings/cors/CorsServerCubits.h"

#include <algorithm>

#include <QLoggingCategory>

#include "kavo/data/config/CorsConfig.h"
#include "kavo/data/config/KavoConfigManager.h"
#include "utils/Detached.h"

namespace kavo {
namespace {

Q_LOGGING_CATEGORY(corsServersLog, "kavo.ui.cors")

}  // namespace

// Trimming serves the test alone: " " fails as a name, but " base " passes and stays in the state
// as typed. The port's initial 0 fails too, so an untouched form is invalid.
bool CorsServerAddState::isValid() const {
  return !name.trimmed().isEmpty() && !host.trimmed().isEmpty() && port >= 1 && port <= 65535;
}

CorsServerAddCubit::CorsServerAddCubit(KavoConfigManager& configs)
    : StateController(CorsServerAddState{}), configs(configs) {}

void CorsServerAddCubit::setName(const QString& name) {
  CorsServerAddState next = state();
  next.name = name;
  emitState(next);
}

void CorsServerAddCubit::setHost(const QString& host) {
  CorsServerAddState next = state();
  next.host = host;
  emitState(next);
}

// Out-of-range numbers are kept and left for isValid() to refuse. "2101" gives 2101, "70000" stays
// 70000 and is invalid, while "21a" and an empty text give 0, which is invalid as well.
void CorsServerAddCubit::setPort(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  CorsServerAddState next = state();
  next.port = ok ? value : 0;
  emitState(next);
}

// The coroutine gets its own copy of the state, so edits made while the store is being written do
// not change what is added.
void CorsServerAddCubit::addServer() {
  if (!state().isValid()) return;
  veyrun::detach(add(state()));
}

veyrun::OwnedTask<> CorsServerAddCubit::add(CorsServerAddState server) {
  auto config = co_await configs.getConfig<CorsConfig>();
  if (!config) {
    qCWarning(corsServersLog).noquote() << "caster not added:" << config.error().detail;
    notify(AddNotification::failure);
    co_return;
  }
  // Host comes before name here, the reverse of the form's field order. Both are strings, so the
  // compiler would not catch a swap.
  auto written = co_await (*config)->setServer(server.host, server.name, server.port);
  // A failed write is logged and then falls through to the shared notification below, so success
  // and failure of the write are reported from one place.
  if (!written) {
    qCWarning(corsServersLog).noquote()
        << "caster" << server.name.trimmed() << "not added:" << written.error().detail;
  }
  notify(written ? AddNotification::success : AddNotification::failure);
}

// The list is empty until init() has the configuration; no separate load call is needed.
CorsServerListCubit::CorsServerListCubit(KavoConfigManager& configs)
    : StateController(std::vector<CorsServer>{}), configs(configs) {
  veyrun::detach(init());
}

veyrun::OwnedTask<> CorsServerListCubit::init() {
  auto config = co_await configs.getConfig<CorsConfig>();
  if (!config) co_return;
  // Watching starts before the first read, so that a change arriving between the two is not lost.
  // If watching fails, the list is still read once.
  auto watching = (*config)->serverChanges(
      bound([this](const std::vector<CorsServer>& list) { emitState(list); }));
  // The subscription must move into the member: the local ends with this coroutine, while the
  // member lasts until onClose() clears it.
  if (watching) changes = std::move(*watching);
  auto listed = (*config)->servers();
  if (listed) emitState(*listed);
}

void CorsServerListCubit::deleteServer(const QString& label) {
  veyrun::detach(remove(label));
}

// The label is taken by value because the coroutine can outlast the caller's string. Success sends
// no notification; the shorter list arrives through the subscription made in init().
veyrun::OwnedTask<> CorsServerListCubit::remove(QString label) {
  auto config = co_await configs.getConfig<CorsConfig>();
  if (!config) {
    notify(AddNotification::failure);
    co_return;
  }
  auto removed = co_await (*config)->deleteServer(label);
  if (!removed) {
    qCWarning(corsServersLog).noquote()
        << "caster" << label << "not deleted:" << removed.error().detail;
    notify(AddNotification::failure);
  }
}

// Unlike the server list, nothing is loaded here: the state stays empty until getHistories() is
// called, which lets a listener attach first.
MountPointHistoryCubit::MountPointHistoryCubit(KavoConfigManager& configs)
    : StateController(std::vector<MountPointHistory>{}), configs(configs) {}

void MountPointHistoryCubit::getHistories() {
  veyrun::detach(reload());
}

void MountPointHistoryCubit::removeHistory(const QString& name) {
  veyrun::detach(remove(name));
}

// On a missing configuration or a failed read nothing is emitted, so the records shown before
// remain.
veyrun::OwnedTask<> MountPointHistoryCubit::reload() {
  auto config = co_await configs.getConfig<CorsConfig>();
  if (!config) co_return;
  auto all = (*config)->mountPointHistories();
  if (!all) {
    qCWarning(corsServersLog).noquote() << "mount-point history unreadable:" << all.error().detail;
    co_return;
  }
  std::vector<MountPointHistory> sorted = *all;
  // Newest first. A record without a time counts as an invalid QDateTime, which Qt orders before
  // valid ones, so it ends up last: none, 10:00, 12:00 becomes 12:00, 10:00, none. The stable sort
  // keeps the store's order for equal times.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const MountPointHistory& a, const MountPointHistory& b) {
                     return a.saveTime.value_or(QDateTime()) > b.saveTime.value_or(QDateTime());
                   });
  emitState(sorted);
}

veyrun::OwnedTask<> MountPointHistoryCubit::remove(QString name) {
  auto config = co_await configs.getConfig<CorsConfig>();
  if (!config) co_return;
  auto removed = co_await (*config)->removeMountPointHistory(name);
  if (!removed) {
    qCWarning(corsServersLog).noquote()
        << "mount point" << name << "not deleted:" << removed.error().detail;
  }
  // Reloads after a failed removal too, so the list reflects what the store really holds.
  co_await reload();
}

// The hour is worked out by hand because Qt's "hh" counts to 12 only when the format also has an
// AM/PM marker. 00:05:09 gives 0 % 12 = 0, shown as 12:05:09; 15:05:09 gives 03:05:09.
QString historyTimeText(const QDateTime& saved) {
  const QDateTime local = saved.toLocalTime();
  const int hour = local.time().hour() % 12 == 0 ? 12 : local.time().hour() % 12;
  return local.toString(QStringLiteral("yyyy/MM/dd ")) +
         QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')) +
         local.toString(QStringLiteral(":mm:ss"));
}

}  // namespace kavo
