#pragma once

#include <memory>
#include <vector>

#include <QBluetoothDeviceInfo>
#include <QLowEnergyController>
#include <QObject>
#include <QPointer>

#include "slam/src/protocol/gatt/GattLink.h"
#include "slam/src/protocol/gatt/GattLinkSettings.h"

class QLowEnergyService;

namespace veyrun {

class GattPending;

// GattLink on QtBluetooth (BlueZ) as the central. Qt 6.4 offers no MTU request, so
// requestMtu() is always refused and only the platform's own MTU reports come through.
// Without an adapter, connectDevice() ends with noAdapter and one warning line.
// UI thread only.
class QtGattLink final : public QObject, public GattLink {
  Q_OBJECT

 public:
  explicit QtGattLink(QBluetoothDeviceInfo device, GattLinkSettings settings = {},
                      QObject* parent = nullptr);
  ~QtGattLink() override;

  [[nodiscard]] QCoro::Task<GattResult<void>> connectDevice() override;
  [[nodiscard]] GattConnectionState connectionState() const override { return state.value(); }
  [[nodiscard]] Subscription listenConnectionState(
      std::function<void(GattConnectionState)> listener) override;
  [[nodiscard]] int mtu() const override { return currentMtu.value(); }
  [[nodiscard]] Subscription listenMtu(std::function<void(int)> listener) override;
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
      std::function<void(const GattNotification&)> listener) override;
  void disconnectDevice() override;

 private:
  struct Target {
    QLowEnergyService* service = nullptr;
    QLowEnergyCharacteristic characteristic;
  };
  void onControllerState(QLowEnergyController::ControllerState controllerState);
  void onControllerError(QLowEnergyController::Error error);
  void watchService(QLowEnergyService* service);
  [[nodiscard]] GattResult<Target> findTarget(const QString& serviceUuid,
                                              const QString& characteristicUuid) const;
  // Registers an operation so that a lost link ends it at once.
  [[nodiscard]] std::unique_ptr<GattPending> track();
  void failInFlight(GattErrorCode code, const QString& detail);
  void dropController();
  [[nodiscard]] QString address() const;

  QBluetoothDeviceInfo device;
  GattLinkSettings settings;
  std::unique_ptr<QLowEnergyController> controller;
  // Discovered services in the peer's order; they go before the controller.
  std::vector<std::unique_ptr<QLowEnergyService>> services;
  QPointer<GattPending> connecting;
  QPointer<GattPending> discovering;
  std::vector<QPointer<GattPending>> inFlight;
  Observable<GattConnectionState> state{GattConnectionState::disconnected};
  Observable<int> currentMtu{23};
  Broadcast<GattNotification> notifications;
};

}  // namespace veyrun
