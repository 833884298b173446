/*
 * Turns a command into wire text plus an entry in a pending list, which a reply, an
 * acknowledgement, a write failure, the time-out or the manager's end completes. send() builds the
 * entry around a Completion and start() registers it; the notify methods find entries by command
 * name, the timer by id. Completing an entry only yields the waiting coroutine, and the methods
 * that walk the list resume it once they are done with the list, since it may send again or
 * destroy the manager.
 */
#include "kavo/rtk/core/BaseRtkManager.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "kavo/common/log/LogWriteExt.h"
#include "kavo/rtk/core/RtkConsole.h"

namespace kavo {
namespace {

// The field (counted from 1) that the protocol cannot carry: a separator, a lead character,
// a line break or anything outside ASCII; 0 when all fields are fine.
qsizetype unsafeField(const Command& command) {
  // A comma inside a field would split it in two: for the fields "a" and "b,c" the result is 2.
  // Absent fields are written empty and are skipped.
  if (!command.body) return 0;
  for (qsizetype i = 0; i < command.body->size(); ++i) {
    const auto& field = (*command.body)[i];
    if (!field) continue;
    for (const QChar c : *field) {
      const char16_t u = c.unicode();
      if (u > 127 || u == u',' || u == u'*' || u == u'$' || u == u'#' || u == u'\r' || u == u'\n') {
        return i + 1;
      }
    }
  }
  return 0;
}

bool isAscii(QStringView text) {
  for (const QChar c : text) {
    if (c.unicode() > 127) return false;
  }
  return true;
}

// The command's wire text for the console, with its password field as "***".
QString consoleText(const Command& command) {
  // Zero-based index of the password field, -1 when nothing is masked. For APNMES it is 2 because
  // setApn writes apn, user name, password. The checksum shown is worked out over the masked text,
  // so it can differ from the one sent.
  qsizetype secret = -1;
  if (command.name == QLatin1String("NTRIP")) secret = 4;
  if (command.name == QLatin1String("APNMES")) secret = 2;
  if (secret < 0 || !command.body || command.body->size() <= secret) return toRtkCmd(command);
  Command shown = command;
  (*shown.body)[secret] = QStringLiteral("***");
  return toRtkCmd(shown);
}

// Works on the caller's own list, not on pending, which a resumed coroutine may change. A handle
// is null, for example, when nobody was awaiting yet; await_ready then finds the stored result.
void resumeAll(const std::vector<std::coroutine_handle<>>& waiters) {
  for (const auto waiter : waiters) {
    if (waiter) waiter.resume();
  }
}

}  // namespace

BaseRtkManager::BaseRtkManager(veyrun::TimerSource& timers, qsizetype receiveCap)
    : timers(timers), assembly(receiveCap) {}

BaseRtkManager::~BaseRtkManager() {
  // Callbacks that still hold the token see the manager gone before anyone resumes.
  alive.reset();
  std::vector<std::coroutine_handle<>> waiters;
  for (auto& entry : pending) {
    timers.cancel(entry.timer);
    // An entry whose write failed is completed yet still listed until its timer fires, so it has
    // no waiter to collect.
    if (!entry.isCompleted()) waiters.push_back(entry.fail(CommandError::cancelled()));
  }
  pending.clear();
  // A waiter may own whatever is destroying this manager: it resumes once that is done.
  QCoreApplication* app = QCoreApplication::instance();
  for (const auto waiter : waiters) {
    if (!waiter) continue;
    if (app) {
      QMetaObject::invokeMethod(
          app, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    } else {
      waiter.resume();
    }
  }
}

QString BaseRtkManager::failureText(CommandError error) {
  switch (error.type) {
    case ErrorType::timeout:
      return QStringLiteral("timeout");
    case ErrorType::writeError:
      return QStringLiteral("write failed");
    case ErrorType::cancelled:
      return QStringLiteral("cancelled");
  }
  return {};
}

QCoro::Task<bool> BaseRtkManager::init(Connection& bound) {
  // Half a sentence left from an earlier connection must not be joined to the new one's text.
  assembly.clear();
  connection = &bound;
  dataSubscription = bound.data().listen([this](const QString& chunk) { onReceivedData(chunk); });
  return bound.connect();
}

bool BaseRtkManager::start(const Command& command, Pending entry,
                           std::chrono::milliseconds timeout) {
  const QString text = toRtkCmd(command);
  // Refusal comes before anything is registered, so no timer or entry is left behind and send()
  // completes the command itself. The logged field is 0 when the offending character is in the
  // name.
  if (const qsizetype field = unsafeField(command); field > 0 || !isAscii(text)) {
    writeRtkLog(*this,
                QStringLiteral("refused %1: field %2 holds a character the receiver protocol "
                               "cannot carry")
                    .arg(command.name)
                    .arg(field),
                QStringLiteral("send"));
    return false;
  }
  qCDebug(rtkConsole).noquote() << "output command :" + consoleText(command);
  // The timer keeps this id, not an iterator, so one that fires for an erased entry finds nothing.
  const quint64 id = nextId++;
  entry.id = id;
  auto fail = entry.fail;
  entry.timer = timers.startSingleShot(timeout, [this, id] { onTimeout(id); });
  pending.push_back(std::move(entry));
  // Without a connection nothing is written and the command runs into its time-out. A failed write
  // completes the command but leaves the entry listed until the timer removes it.
  if (connection) {
    connection->write(text, [weak = std::weak_ptr<bool>(alive), fail]() mutable {
      if (!weak.lock()) return;
      if (const auto waiter = fail(CommandError::writeError())) waiter.resume();
    });
  }
  return true;
}

void BaseRtkManager::onTimeout(quint64 id) {
  const auto it = std::find_if(pending.begin(), pending.end(),
                               [id](const Pending& entry) { return entry.id == id; });
  if (it == pending.end()) return;
  std::coroutine_handle<> waiter;
  if (!it->isCompleted()) {
    waiter = it->fail(CommandError::timeout());
    qCDebug(rtkConsole).noquote() << "Command " + it->name + " timeout";
  }
  pending.erase(it);
  // Last, because the resumed coroutine may destroy this manager.
  if (waiter) waiter.resume();
}

// One record can finish several entries: two pending getVersion() calls both complete with the
// same VersionInfo. An entry of that name expecting another type stays pending.
void BaseRtkManager::notifyCallbackData(const QString& name, const InfoPtr& data) {
  if (!data) return;
  std::vector<std::coroutine_handle<>> waiters;
  for (auto it = pending.begin(); it != pending.end();) {
    if (it->name != name || !it->onceReceived || it->isCompleted()) {
      ++it;
      continue;
    }
    const auto [taken, waiter] = it->takeData(data);
    if (!taken) {
      ++it;
      continue;
    }
    waiters.push_back(waiter);
    timers.cancel(it->timer);
    it = pending.erase(it);
  }
  resumeAll(waiters);
}

void BaseRtkManager::notifyCallbackDone(const QString& name, bool accepted) {
  // The source table is complete only with its last row, never with the acknowledgement.
  if (name == QLatin1String("GETSTR")) return;
  std::vector<std::coroutine_handle<>> waiters;
  for (auto it = pending.begin(); it != pending.end();) {
    if (it->name != name || it->onceReceived || it->isCompleted()) {
      ++it;
      continue;
    }
    waiters.push_back(it->takeAck(AckResult{.accepted = accepted}));
    // takeAck completes only entries whose result type is AckResult; one sent for another type
    // stays until its time-out.
    if (!it->isCompleted()) {
      ++it;
      continue;
    }
    timers.cancel(it->timer);
    it = pending.erase(it);
  }
  resumeAll(waiters);
}

void BaseRtkManager::onReceivedData(QStringView chunk) {
  for (const QString& piece : assembly.feed(chunk)) {
    // The piece is copied and queued, so decoding does not run inside the connection's data
    // callback, and the token check drops pieces whose manager has gone meanwhile.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, weak = std::weak_ptr<bool>(alive), piece] {
          if (weak.lock()) dispatch(piece);
        },
        Qt::QueuedConnection);
  }
}

void BaseRtkManager::dispatch(const QString&) {}

// The true argument makes the query wait for its record; an ACK of the same name leaves it
// pending, and without a record it times out.
QCoro::Task<CommandResult<ApnInfo>> BaseRtkManager::getApn() {
  return send<ApnInfo>(Commands::getApn(), true);
}
QCoro::Task<CommandResult<IMSI>> BaseRtkManager::getIMSI() {
  return send<IMSI>(Commands::getIMSI(), true);
}
QCoro::Task<CommandResult<IMEI>> BaseRtkManager::getIMEI() {
  return send<IMEI>(Commands::getIMEI(), true);
}
QCoro::Task<CommandResult<CCID>> BaseRtkManager::getCCID() {
  return send<CCID>(Commands::getCCID(), true);
}
QCoro::Task<CommandResult<VersionInfo>> BaseRtkManager::getVersion() {
  return send<VersionInfo>(Commands::getVersion(), true);
}
QCoro::Task<CommandResult<MccMnc>> BaseRtkManager::getMccMnc() {
  return send<MccMnc>(Commands::getCops(), true);
}
// A NACK also completes this command with a value, accepted being false, so callers must check
// that flag as well as the error.
QCoro::Task<CommandResult<AckResult>> BaseRtkManager::upgrade() {
  return send<AckResult>(Commands::upgrade());
}
QCoro::Task<CommandResult<AckResult>> BaseRtkManager::testServer() {
  return send<AckResult>(Commands::testServer());
}
QCoro::Task<CommandResult<AckResult>> BaseRtkManager::satelliteInfo(bool enable) {
  return send<AckResult>(Commands::satelliteInfo(enable));
}
QCoro::Task<CommandResult<AckResult>> BaseRtkManager::recover() {
  return send<AckResult>(Commands::recover());
}
QCoro::Task<CommandResult<AckResult>> BaseRtkManager::setPPK(const PPKInfo& info) {
  return send<AckResult>(Commands::setPPK(info));
}
QCoro::Task<CommandResult<AckResult>> BaseRtkManager::getNTrip() {
  return send<AckResult>(Commands::getNTrip());
}
QCoro::Task<CommandResult<AckResult>> BaseRtkManager::setNTrip(const NTripInfo& info) {
  return send<AckResult>(Command{.name = QStringLiteral("NTRIP"), .body = info.encode()});
}
QCoro::Task<CommandResult<AckResult>> BaseRtkManager::setApn(const QString& apn,
                                                             const QString& password,
                                                             const QString& username) {
  return send<AckResult>(Commands::setApn(apn, password, username));
}
QCoro::Task<CommandResult<MountPointList>> BaseRtkManager::getMountPointFromDevice(
    const QString& host, const QString& port) {
  return send<MountPointList>(Commands::getMountPoint(host, port), true, sourceTableTimeout);
}

}  // namespace kavo
