/*
 * Supplies the scanner's own two steps of the CORS form, the source-table fetch and the save, as
 * coroutines. Once under way, each raises its busy flag, works on copies of the form's values,
 * awaits the requests, then notifies the outcome and lowers the flag. A successful save also
 * stores the choice locally, and every save that got as far as the scanner is announced on the
 * event bus.
 */
#include "ui/settings/rtk/RtkSettingsBloc.h"

#include <QLoggingCategory>

#include "slam/service/ResultData.h"
#include "slam/service/SlamApi.h"
#include "ui/settings/rtk/RtkEventBus.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(rtkSettingsLog, "veyrun.settings.rtk")

// None for a success; else what the form shows.
std::optional<CorsNotification> failureOf(const ResultData& result) {
  if (result.isSuccess()) return std::nullopt;
  if (result.state.code == RpcCode::timeout()) return CorsNotification::setCorsTimeout();
  return CorsNotification::setCorsFail();
}

}  // namespace

QString eventToString(const RtkSettingsEvent& event) {
  // Indexed by the variant's active alternative, so the order must follow RtkSettingsEvent. The
  // static_assert catches a wrong count but not two swapped names.
  static const char* const names[] = {"Initialize",
                                      "ServerListChanged",
                                      "ServerChanged",
                                      "ServerAddressChanged",
                                      "ServerPortChanged",
                                      "ServerUsernameChanged",
                                      "ServerPasswordChanged",
                                      "GetSourceNode",
                                      "SourceNodeListChanged",
                                      "RtkSourceNodeChanged",
                                      "OperateStateChanged",
                                      "RtkSaveCorsSettings"};
  static_assert(std::size(names) == std::variant_size_v<RtkSettingsEvent>);
  return QString::fromLatin1(names[event.index()]);
}

QString toString(RtkCorsNotificationType type) {
  // Indexed by the enumerator's value: a new or moved enumerator needs the same change here.
  static const char* const names[] = {
      "noDevice",       "setCorsSuccess",       "setCorsFail",
      "setCorsTimeout", "getSourceNodeTimeout", "getSourceNodeSuccess",
      "account"};
  return QStringLiteral("RtkCorsNotificationType.") +
         QString::fromLatin1(names[static_cast<int>(type)]);
}

// The base class is built first, so it reads its references from `given` before the move into
// deps.
RtkSettingsBloc::RtkSettingsBloc(RtkSettingsDeps given)
    : CorsFormBloc(given.configs, given.oldAccounts, &rtkSettingsLog), deps(std::move(given)) {}

RtkSettingsBloc::~RtkSettingsBloc() = default;

OwnedTask<> RtkSettingsBloc::getSourceNode() {
  changeFlag(RtkSettingsState::gettingFlag, true);
  // Copied before the await, so the log line below names the caster that was asked even if the
  // form is edited meanwhile.
  const QString host = state().address.value();
  const int port = state().port.value();
  bool fetched = false;
  QList<kavo::MountPointInfo> rows;
  // An invalid port skips the fetch and ends like a failed one, with the timeout notification. The
  // cast to quint16 is reached only behind this check.
  if (state().port.isValid()) {
    kavo::NtripSourceGetter getter(deps.timers, deps.ntrip);
    auto table = co_await getter.get(host, static_cast<quint16>(port));
    if (table) {
      fetched = true;
      rows = std::move(*table);
    }
  }
  if (fetched) {
    add(rtk_settings::SourceNodeListChanged{rows});
    // On success the flag is lowered ahead of the notification, on failure after it, by the call
    // at the end.
    changeFlag(RtkSettingsState::gettingFlag, false);
    notify(CorsNotification::getSourceNodeSuccess());
  } else {
    qCInfo(rtkSettingsLog).noquote() << "no source table from" << host << port;
    notify(CorsNotification::getSourceNodeTimeout());
  }
  changeFlag(RtkSettingsState::gettingFlag, false);
}

OwnedTask<> RtkSettingsBloc::save() {
  if (!deps.isConnected()) {
    notify(CorsNotification::noDevice());
    co_return;
  }
  changeFlag(RtkSettingsState::savingFlag, true);
  // One snapshot serves both requests and the stored choice, so edits made during the awaits
  // cannot mix two sets of values.
  const RtkSettingsState sent = state();
  const kavo::CorsStoredChoice choice = kavo::storedChoiceOf(sent);
  CorsNotification outcome = CorsNotification::setCorsSuccess();
  // The save stops at the first refused request: a half-written scanner is a failure.
  auto server = co_await deps.api.setRtkServer(sent.address.value(), sent.port.value());
  auto failed = failureOf(server);
  if (!failed) {
    auto mes = co_await deps.api.setRtkMes(sent.username, sent.password, choice.mountPoint);
    failed = failureOf(mes);
  }
  // If the server address is accepted but the account request times out, setCorsTimeout is shown,
  // nothing is stored locally, and the bus event still fires.
  if (failed) outcome = *failed;
  notify(outcome);
  changeFlag(RtkSettingsState::savingFlag, false);
  // Detached, so the bus event does not wait for the storing to finish.
  if (!failed && config()) detach(kavo::storeCorsChoice(config(), choice, &rtkSettingsLog));
  // Also after a failure: the status panel then shows what the scanner really holds.
  rtkEventBus().add(RtkSettingsChanged{});
}

}  // namespace veyrun
