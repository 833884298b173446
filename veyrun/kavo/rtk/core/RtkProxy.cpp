/*
 * Routes checked-out pieces of receiver text to whoever waits for them. A "$" piece is either an
 * acknowledgement, which completes its command, or a record; a "#" piece can carry a record in its
 * body. Records go to the status, then to the command they answer, then to the stream. The first
 * chunk heard starts a polling loop that re-arms its own timer, and source tables come from the
 * caster, with the receiver as fallback.
 */
#include "kavo/rtk/core/RtkProxy.h"

#include "kavo/common/log/LogWriteExt.h"
#include "kavo/rtk/core/RtkConsole.h"
#include "kavo/rtk/core/RtkFraming.h"
#include "kavo/rtk/core/decoder/DecodeManager.h"

namespace kavo {

RtkProxy::RtkProxy(RtkProxyDeps deps)
    : BaseRtkManager(deps.timers),
      timers(deps.timers),
      ntripSettings(deps.ntrip),
      rtkStatus(deps.apnDatabase) {}

RtkProxy::~RtkProxy() {
  *alive = false;
  // The timer's callback holds a bare this, so it must not fire after destruction.
  timers.cancel(pollTimer);
}

QCoro::Task<bool> RtkProxy::init(Connection& connection) {
  bound = &connection;
  // Before connecting, so the link's progress texts reach the proxy too.
  chunkSubscription = connection.data().listen([this](const QString&) { onChunk(); });
  return BaseRtkManager::init(connection);
}

void RtkProxy::onChunk() {
  // Chunks arrive often, but just the first may start the loop; a second start would run two
  // timers.
  if (deviceInfoStarted) return;
  deviceInfoStarted = true;
  pollDeviceInfo();
}

void RtkProxy::pollDeviceInfo() {
  pollTimer = 0;
  // Not awaited: the replies reach the status through dispatch, and failures do not matter.
  const NetworkState& network = rtkStatus.network();
  // One request a round at most: the operator code is asked for once the APN is known. With both
  // known the round sends nothing, yet the timer is armed again.
  if (!network.apn) {
    (void)getApn();
  } else if (!network.mccMnc) {
    (void)getMccMnc();
  }
  pollTimer = timers.startSingleShot(pollPeriod, [this] {
    pollTimer = 0;
    // A tick that finds the link down arms no further timer.
    if (bound && bound->isConnected()) pollDeviceInfo();
  });
}

void RtkProxy::dispatch(const QString& piece) {
  if (piece.startsWith(u'$')) {
    const auto command = decodeToCommand(piece);
    if (!command) return;
    // Must come before tryDecode, so an acknowledgement completes its command and is not treated
    // as a record. Success needs "ACK" as the first body field; an unset body counts as failure.
    if (isAck(*command)) {
      notifyCallbackDone(command->name,
                         command->body && command->body->first() == QStringLiteral("ACK"));
      return;
    }
    const InfoPtr record = DecodeManager::instance().tryDecode(*command);
    qCDebug(rtkConsole).noquote() << "tryDecode:" + (record ? record->toString() : "null");
    if (record) dispatchRecord(record);
    return;
  }
  if (piece.startsWith(u'#')) {
    const auto message = decodeToMessage(piece);
    if (message && message->info) dispatchRecord(message->info);
    return;
  }
  qCDebug(rtkConsole) << "Unknown command";
}

void RtkProxy::dispatchRecord(const InfoPtr& record) {
  // The status goes first, so a waiter or listener that reads it on hearing the record finds it up
  // to date.
  rtkStatus.updateStatusFromInfo(record);
  if (const auto* row = exactly<MountPointInfo>(*record)) onMountPoint(*row);
  if (const auto answered = Commands::answeredCommand(*record)) {
    notifyCallbackData(*answered, record);
  }
  recordStream.add(record);
}

void RtkProxy::onMountPoint(const MountPointInfo& row) {
  bool countOk = false;
  bool indexOk = false;
  const int count = row.count.value_or(QString()).toInt(&countOk);
  const int index = row.index.value_or(QString()).toInt(&indexOk);
  // A missing or non-numeric field fails toInt and drops the row, as does index 4 of count 3.
  if (!countOk || !indexOk || index > count) return;
  deviceRows.append(row);
  // With count 3, rows 1 and 2 are just collected; row 3 completes "GETSTR". The last index
  // decides, not the number of rows held.
  if (index != count) return;
  auto list = std::make_shared<MountPointList>();
  list->rows = deviceRows;
  notifyCallbackData(QStringLiteral("GETSTR"), list);
}

QCoro::Task<QList<MountPointInfo>> RtkProxy::getMountPoint(QString host, QString port) {
  const std::weak_ptr<bool> weak(alive);
  bool isNumber = false;
  const uint number = port.toUInt(&isNumber);
  QString error = QStringLiteral("port is not a number: ") + port;
  // The range check comes before the narrowing: 65536 as quint16 would wrap to 0.
  if (isNumber && number > 0 && number <= 65535) {
    NtripSourceGetter getter(timers, ntripSettings);
    const auto table = co_await getter.get(host, quint16(number));
    if (weak.expired()) co_return {};
    // An empty table is a success too and does not start the fallback.
    if (table) co_return *table;
    error = table.error().detail;
  }
  writeRtkLog(*this, QStringLiteral("---onError---\n") + error, QStringLiteral("getMountPoint"));
  // Clears rows of an earlier request, so the list and the partial result below belong to this
  // one.
  deviceRows.clear();
  const auto fetched = co_await getMountPointFromDevice(host, port);
  if (weak.expired()) co_return {};
  if (fetched) co_return fetched->rows;
  co_return deviceRows;
}

}  // namespace kavo
