#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/helper/LiveDataSink.h"
#include "slam/helper/LiveHttpAnswer.h"
#include "slam/helper/LiveHttpDispatch.h"
#include "slam/helper/LiveHttpRequest.h"
#include "slam/helper/LossRateEvent.h"
#include "slam/models/SlamDeviceType.h"
#include "slam/src/protocol/RawDataFile.h"
#include "slam/src/protocol/SlamAlgData.h"
#include "slam/src/protocol/SlamDataType.h"
#include "utils/Observable.h"

namespace veyrun {

class HttpServerManager;
class SlamCloudPointDataClient;

// The hub of live payloads that arrive already cut, from the scanner's TCP data ports and
// from the app's live-data HTTP servers: it broadcasts them on `pointCloudStream`,
// republishes them, counts point-cloud packages and can log them raw. UI thread only.
class SlamDataHelper final : public LiveDataSink {
 public:
  // What the hub knows of a scanner: its model and the address of its API service.
  struct KnownDevice {
    SlamDeviceType type = SlamDeviceType::unknown;
    QString apiAddress{};
  };
  // A known scanner by its serial number; none when it is not known.
  using DeviceLookup = std::function<std::optional<KnownDevice>(const QString& serialNumber)>;
  using RecordPointCallback = std::function<void(const QMap<QString, QString>& data)>;

  struct Deps {
    DeviceLookup findDevice{};
    // Republishes one value; does nothing while publishing is off.
    std::function<void(const SlamAlgData&)> publish{};
    // Starts the publisher; `init` awaits it.
    std::function<QCoro::Task<>()> startPublisher{};
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // Where the raw log goes.
    std::function<QString()> supportFolder{};
  };

  // Both collaborators must outlive the hub; the HTTP servers' requests come here from init()
  // until the hub goes.
  SlamDataHelper(HttpServerManager& httpServers, SlamCloudPointDataClient& tcpClient, Deps deps);
  ~SlamDataHelper() override;
  SlamDataHelper(const SlamDataHelper&) = delete;
  SlamDataHelper& operator=(const SlamDataHelper&) = delete;

  // Takes the requests of the live-data HTTP servers and starts the publisher.
  QCoro::Task<> init();
  [[nodiscard]] Broadcast<SlamAlgData>& pointCloudStream() { return stream; }
  // Gives `listener` the current counters first, then every change, each on a later turn.
  [[nodiscard]] Subscription lossRateEvent(std::function<void(const LossRateEvent&)> listener);
  [[nodiscard]] const LossRateEvent& currentLossRate() const { return lossRate; }

  // Makes the scanner of that serial (empty for none) the current device; the counters
  // reset when the serial differs from the previous one. Record-point callbacks are taken
  // only from the current device's API address.
  void setDevice(const QString& serialNumber);
  [[nodiscard]] const std::optional<SlamDeviceType>& deviceType() const { return currentType; }
  [[nodiscard]] const std::optional<QString>& serialNumber() const { return currentSerial; }

  // Raw logging of point clouds; second-generation scanners also save their raw TCP stream.
  void setIsLogNeeded(bool isNeeded);
  [[nodiscard]] bool isLogNeeded() const { return logNeeded; }
  [[nodiscard]] const QString& rawLogPath() const { return rawLog.path(); }

  void setRecordPointCallback(RecordPointCallback callback) {
    recordPointCallback = std::move(callback);
  }

  // The payload callback of the LAN data client.
  void onReceivedTcpData(SlamDataType type, const QByteArray& payload);
  // The request callback of the live-data HTTP servers.
  [[nodiscard]] LiveHttpAnswer onReceivedHttpData(const LiveHttpRequest& request);

  // LiveDataSink
  void countPackage(const QByteArray& payload) override;
  void handlePointCloud(const QByteArray& payload) override;
  void handleCompressedPointCloud(const QByteArray& payload) override;
  void handlePose(const QByteArray& payload) override;
  void recordPoint(const QMap<QString, QString>& data, const QHostAddress& sender) override;

 private:
  void handleFrame(const QByteArray& payload);
  void show(SlamDataType type, const QByteArray& payload);
  void publish(SlamDataType type, const QByteArray& payload);
  void setLossRate(LossRateEvent next);

  HttpServerManager& httpServers;
  SlamCloudPointDataClient& tcpClient;
  Deps deps;
  LiveHttpDispatch dispatch;
  Broadcast<SlamAlgData> stream;
  Broadcast<LossRateEvent> lossRates;
  LossRateEvent lossRate;
  RecordPointCallback recordPointCallback;
  std::optional<SlamDeviceType> currentType;
  std::optional<QString> currentSerial;
  std::optional<QHostAddress> currentAddress;
  bool logNeeded = false;
  bool servingHttp = false;
  RawDataFile rawLog;
  qint64 poseCount = 0;  // since the app started; never reset
};

}  // namespace veyrun
