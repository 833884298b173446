#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QCoreApplication>
#include <QStringList>

#include "slam/controllers/ToastLayer.h"
#include "slam/src/protocol/gatt/BleScanSource.h"
#include "ui/addDevice/BtScanController.h"
#include "utils/BluetoothAdapterSource.h"

namespace veyrun::test {

// The scan side of the central as the test scripts it.
class ScriptedScan final : public BleScanSource {
 public:
  void startScan(std::chrono::milliseconds timeout) override { starts.push_back(timeout); }
  void stopScan() override { ++stops; }
  Subscription listenResults(std::function<void(const Results&)> fn) override {
    return results.listen(std::move(fn));
  }
  // Delivers whether or not a scan is running, so tests can send results before a start or after a
  // stop. The event loop is turned once so that queued work runs before the caller checks.
  void publish(const Results& list) {
    results.add(list);
    QCoreApplication::processEvents();
  }

  std::vector<std::chrono::milliseconds> starts;
  int stops = 0;

 private:
  Broadcast<Results> results;
};

class ScriptedAdapter final : public BluetoothAdapterSource {
 public:
  BluetoothAdapterState currentState() const override { return state; }
  void addStateListener(Listener listener) override { listeners.push_back(std::move(listener)); }
  void set(BluetoothAdapterState next) {
    // The state is stored first, so a listener that asks currentState() sees the new value.
    // Listeners are not removed, and one must not add another during this loop, which walks the
    // vector.
    state = next;
    for (const auto& listener : listeners) listener(next);
  }
  BluetoothAdapterState state = BluetoothAdapterState::On;
  std::vector<Listener> listeners;
};

struct Registration {
  QString address;
  QString name;
};

struct RecordingRegistrar final : KnownDeviceRegistrar {
  void addDeviceByIP(const QString& address, const QString& name) override {
    // Repeated registrations are kept in order, so a test can see each call.
    added.push_back({address, name});
  }
  std::vector<Registration> added;
};

struct BtToasts final : ToastLayer {
  void showToast(const QString& text) override { shown << text; }
  QStringList shown;
};

inline QBluetoothDeviceInfo bleDevice(const QString& name, int last) {
  // `last` is written in decimal and padded to two digits, so 7 ends the address with 07. Keep it
  // between 0 and 99.
  QBluetoothDeviceInfo device(
      QBluetoothAddress(QStringLiteral("00:11:22:33:44:%1").arg(last, 2, 10, QLatin1Char('0'))),
      name, 0);
  device.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
  return device;
}

inline QByteArray statusText(const QString& ssid, const QString& ip) {
  // Both texts are filled in with one arg() call, so a percent sign in the network name is not
  // taken for the second placeholder.
  return QStringLiteral(
             "ssid=%1\nbssid=aa:bb:cc:dd:ee:ff\nip_address=%2\nwpa_state=COMPLETED\n"
             "mode=station\n")
      .arg(ssid, ip)
      .toUtf8();
}

}  // namespace veyrun::test
