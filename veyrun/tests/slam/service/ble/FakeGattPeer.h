#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "slam/service/ble/SteppedClock.h"
#include "slam/src/protocol/gatt/GattLink.h"

namespace veyrun::test {

// What the scripted scanner does when the central connects.
enum class ConnectOutcome {
  success,
  timeout,             // the link's connect time-out passes
  errorThenDiscovery,  // the platform reports an error, yet the link is up
  noAdapter,
  hold,  // the attempt stays open until disconnectDevice()
};

struct PeerWrite {
  QString characteristic;
  QByteArray bytes;
  GattWriteMode mode;
  std::chrono::milliseconds at;
};

struct PeerRead {
  QString characteristic;
  std::chrono::milliseconds at;
};

// One scripted answer to a read.
struct ReadAnswer {
  GattResult<QByteArray> result;
  bool dropsLink = false;  // the device goes away instead of answering

  static ReadAnswer bytes(QByteArray value) { return {std::move(value), false}; }
  static ReadAnswer error(QString detail) {
    return {failure(GattErrorCode::readFailed, std::move(detail)), false};
  }
  static ReadAnswer gone() {
    return {failure(GattErrorCode::disconnected, QStringLiteral("device disconnected")), true};
  }
};

// The scanner's side, kept by the test after the link moved into the connection.
struct PeerScript {
  std::vector<GattService> services;
  ConnectOutcome connect = ConnectOutcome::success;
  int mtu = 23;
  std::optional<int> grantedMtu;  // none: an MTU request is refused
  std::optional<GattError> discoveryError;
  std::optional<GattError> writeError;
  std::map<QString, std::deque<ReadAnswer>> reads;
  // The answer of every read once a characteristic's queue is empty (else an empty read).
  std::map<QString, QByteArray> afterQueue;

  std::vector<PeerWrite> writes;
  std::vector<PeerRead> readLog;
  int connectCalls = 0;
  int mtuRequests = 0;
  int notificationSwitches = 0;
  // Switching notifications on (or off) ends with this error, when set.
  std::optional<GattError> notificationOnError;
  std::optional<GattError> notificationOffError;
  // Each switch asked for: the characteristic and whether on.
  std::vector<std::pair<QString, bool>> notificationLog;

  // Queues `text` as reads of the given sizes (the last takes the rest).
  void queueChunks(const QString& characteristic, const QByteArray& text,
                   const std::vector<qsizetype>& sizes);
  [[nodiscard]] std::vector<PeerWrite> writesTo(const QString& characteristic) const;
  [[nodiscard]] std::vector<PeerRead> readsOf(const QString& characteristic) const;
};

// The provisioning service with its six characteristics, optionally one left out, beside a
// generic service.
[[nodiscard]] std::vector<GattService> provisioningServices(const QString& without = {});
// Only a generic service: the scanner offers no provisioning.
[[nodiscard]] std::vector<GattService> servicesWithoutProvisioning();

// A scripted peripheral behind GattLink. Operations answer at once from the script, except a
// held connect; writes and reads are stamped with the test clock.
class FakeGattPeer final : public QObject, public GattLink {
  Q_OBJECT

 public:
  FakeGattPeer(std::shared_ptr<PeerScript> script, SteppedClock& clock)
      : script(std::move(script)), clock(clock) {}

  // The device goes away.
  void dropLink();
  // The peer pushes a value on a characteristic, as a notification does.
  void notify(const QString& serviceUuid, const QString& characteristicUuid, QByteArray value);

  [[nodiscard]] QCoro::Task<GattResult<void>> connectDevice() override;
  [[nodiscard]] GattConnectionState connectionState() const override { return state.value(); }
  [[nodiscard]] Subscription listenConnectionState(
      std::function<void(GattConnectionState)> listener) override {
    return state.listen(std::move(listener));
  }
  [[nodiscard]] int mtu() const override { return currentMtu.value(); }
  [[nodiscard]] Subscription listenMtu(std::function<void(int)> listener) override {
    return currentMtu.listen(std::move(listener));
  }
  [[nodiscard]] QCoro::Task<GattResult<int>> requestMtu(int mtu) override;
  [[nodiscard]] QCoro::Task<GattResult<std::vector<GattService>>> discoverServices() override;
  [[nodiscard]] QCoro::Task<GattResult<QByteArray>> read(QString serviceUuid,
                                                         QString characteristicUuid) override;
  [[nodiscard]] QCoro::Task<GattResult<void>> write(QString serviceUuid, QString characteristicUuid,
                                                    QByteArray value, GattWriteMode mode) override;
  [[nodiscard]] QCoro::Task<GattResult<void>> setNotifications(QString serviceUuid,
                                                               QString characteristicUuid,
                                                               bool enabled) override;
  [[nodiscard]] Subscription listenNotifications(
      std::function<void(const GattNotification&)> listener) override {
    return notifications.listen(std::move(listener));
  }
  void disconnectDevice() override;

 signals:
  void released();

 private:
  [[nodiscard]] bool knows(const QString& serviceUuid, const QString& characteristicUuid) const;

  std::shared_ptr<PeerScript> script;
  SteppedClock& clock;
  Observable<GattConnectionState> state{GattConnectionState::disconnected};
  Observable<int> currentMtu{23};
  Broadcast<GattNotification> notifications;
  bool holding = false;
};

}  // namespace veyrun::test
