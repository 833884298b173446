/*
 * Takes live payloads from the TCP data client and the HTTP servers, and passes them to the in-app
 * stream and to the publisher. TCP payloads are sorted by type here; HTTP requests go through the
 * dispatcher, which holds this hub as its sink. The current device, set by setDevice(), decides
 * whose record-point callbacks count and when the loss counters start afresh. Call init() before
 * expecting HTTP data.
 */
#include "slam/helper/SlamDataHelper.h"

#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QMetaObject>

#include "app/AppFolders.h"
#include "slam/helper/HttpServerManager.h"
#include "slam/helper/PushClient.h"
#include "slam/src/protocol/SlamCloudPointDataClient.h"
#include "utils/log/LogUtils.h"

namespace veyrun {

namespace {

Q_LOGGING_CATEGORY(lcDataHelper, "veyrun.live.hub")

const QString slamDataHelperTag = QStringLiteral("SlamDataHelper");

// The first poses after start are the scanner settling; they are published, not shown.
constexpr qint64 hiddenPoses = 10;

}  // namespace

SlamDataHelper::SlamDataHelper(HttpServerManager& httpServers, SlamCloudPointDataClient& tcpClient,
                               Deps deps)
    : httpServers(httpServers),
      tcpClient(tcpClient),
      deps(std::move(deps)),
      dispatch(*this),
      rawLog(
          [this] {
            // this->deps is the member; the bare name would mean the constructor's parameter,
            // which has been moved from.
            const QString folder = this->deps.supportFolder ? this->deps.supportFolder()
                                                            : AppFolders::current().appSupport;
            // The other hooks in Deps may be empty and are tested before use, but now() is called
            // directly and must be set. A time of 14:05:09 gives "counter_14-05-09.txt".
            const QString stamp = this->deps.now().toString(QStringLiteral("HH-mm-ss"));
            return QDir(folder).filePath(QStringLiteral("counter_") + stamp + ".txt");
          },
          true) {}

SlamDataHelper::~SlamDataHelper() {
  // Only a hub that installed its callback clears it; the callback holds a bare pointer to this
  // hub and must not outlive it.
  if (servingHttp) httpServers.setRequestCallback({});
}

QCoro::Task<> SlamDataHelper::init() {
  qCDebug(lcDataHelper) << "SlamDataHelper:init";
  httpServers.setRequestCallback(
      [this](const LiveHttpRequest& request) { return onReceivedHttpData(request); });
  // Set before the co_await, so the destructor removes the callback even while the publisher is
  // still starting.
  servingHttp = true;
  if (deps.startPublisher) co_await deps.startPublisher();
}

Subscription SlamDataHelper::lossRateEvent(std::function<void(const LossRateEvent&)> listener) {
  auto alive = std::make_shared<bool>(true);
  // Through the same queue as the updates, so the current value comes before them.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [alive, listener, current = lossRate] {
        if (*alive) listener(current);
      },
      Qt::QueuedConnection);
  // The listener is moved only now, since the queued call above needed its own copy.
  auto updates = std::make_shared<Subscription>(lossRates.listen(std::move(listener)));
  // Cancelling has two parts: the flag stops a first value that is queued but not yet delivered,
  // and cancel() ends the later updates.
  return Subscription([alive, updates] {
    *alive = false;
    updates->cancel();
  });
}

void SlamDataHelper::setDevice(const QString& serialNumber) {
  const std::optional<KnownDevice> known =
      deps.findDevice ? deps.findDevice(serialNumber) : std::nullopt;
  // A serial number the lookup does not know counts as no device: type, address and serial number
  // all end up empty.
  currentType = known ? std::optional(known->type) : std::nullopt;
  currentAddress.reset();
  if (known && !known->apiAddress.isEmpty()) currentAddress = QHostAddress(known->apiAddress);
  std::optional<QString> next;
  if (currentType) next = serialNumber;
  // Setting the same serial number again renews type and address but keeps the counters.
  if (next != currentSerial) setLossRate({});
  currentSerial = std::move(next);
}

// Acts on the device that is current at the time of the call, so setDevice() has to come first for
// the raw TCP saving to be switched.
void SlamDataHelper::setIsLogNeeded(bool isNeeded) {
  logNeeded = isNeeded;
  // The first generation has no raw TCP stream worth saving.
  if (currentType && *currentType != SlamDeviceType::pellar &&
      *currentType != SlamDeviceType::unknown) {
    tcpClient.setSaveRawData(isNeeded);
  }
}

void SlamDataHelper::onReceivedTcpData(SlamDataType type, const QByteArray& payload) {
  if (payload.isEmpty()) return;
  switch (type) {
    case SlamDataType::pointCloud:
      // handlePointCloud() does not count, so each point cloud from TCP is counted here, before
      // listeners see it.
      countPackage(payload);
      handlePointCloud(payload);
      return;
    case SlamDataType::pose:
      handlePose(payload);
      return;
    case SlamDataType::frameData:
      handleFrame(payload);
      return;
    case SlamDataType::pointCloudCompressed:
    case SlamDataType::json:
      return;
  }
}

LiveHttpAnswer SlamDataHelper::onReceivedHttpData(const LiveHttpRequest& request) {
  return dispatch.answer(request);
}

void SlamDataHelper::countPackage(const QByteArray& payload) {
  if (logNeeded) (void)rawLog.append(payload);
  // The update works on a copy, because setLossRate() finds a change by comparing with the stored
  // counters.
  LossRateEvent next = lossRate;
  next.update();
  setLossRate(next);
}

void SlamDataHelper::handlePointCloud(const QByteArray& payload) {
  LogUtils::i(slamDataHelperTag, QStringLiteral("PointCloud data"),
              "length " + QString::number(payload.size()));
  show(SlamDataType::pointCloud, payload);
  publish(SlamDataType::pointCloud, payload);
}

void SlamDataHelper::handleCompressedPointCloud(const QByteArray& payload) {
  LogUtils::i(slamDataHelperTag, QStringLiteral("Compressed data"),
              "length " + QString::number(payload.size()));
  // Compressed clouds have no preview topic: shown only.
  show(SlamDataType::pointCloudCompressed, payload);
}

void SlamDataHelper::handlePose(const QByteArray& payload) {
  // Counted across all scanners: poses 1 to 10 are only published, and pose 11 is the first one
  // shown. A change of device does not hide poses again.
  ++poseCount;
  if (poseCount > hiddenPoses) show(SlamDataType::pose, payload);
  publish(SlamDataType::pose, payload);
}

void SlamDataHelper::handleFrame(const QByteArray& payload) {
  LogUtils::i(slamDataHelperTag, QStringLiteral("PointCloud raw data"),
              "length " + QString::number(payload.size()));
  show(SlamDataType::frameData, payload);
  publish(SlamDataType::frameData, payload);
}

// Addresses are compared with IPv4-mapped IPv6 converted, since a dual-stack socket may report an
// IPv4 sender in that form. Without a current address every callback is dropped.
void SlamDataHelper::recordPoint(const QMap<QString, QString>& data, const QHostAddress& sender) {
  if (!recordPointCallback) return;
  // A callback names points and sets viewer marks: only the current scanner may send one.
  if (!currentAddress || !currentAddress->isEqual(sender, QHostAddress::ConvertV4MappedToIPv4)) {
    LogUtils::e(slamDataHelperTag, QStringLiteral("recordPoint"),
                QStringLiteral("record-point callback from %1 dropped: not the current scanner")
                    .arg(sender.toString()));
    return;
  }
  // The callback may replace itself.
  const RecordPointCallback callback = recordPointCallback;
  callback(data);
}

void SlamDataHelper::show(SlamDataType type, const QByteArray& payload) {
  stream.add(SlamAlgData{type, payload});
}

void SlamDataHelper::publish(SlamDataType type, const QByteArray& payload) {
  if (deps.publish) deps.publish(SlamAlgData{type, payload});
}

void SlamDataHelper::setLossRate(LossRateEvent next) {
  if (next == lossRate) return;
  // Stored before the broadcast, so a listener that calls currentLossRate() sees the value it was
  // just given.
  lossRate = next;
  lossRates.add(lossRate);
}

}  // namespace veyrun
