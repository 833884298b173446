#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QString>

#include "kavo/rtk/core/RtkProxy.h"
#include "kavo/rtk/device/KavoRepository.h"

namespace kavo {

// What the handle works with; the references outlive it.
struct RtkHelperDeps {
  KavoRepository& repository;
  // The host of the first caster preset.
  std::function<QString()> casterHost;
};

// The app's own handle on a receiver reached over Bluetooth LE, for the receiver debug page:
// one receiver API bound to the page's connection, replaced by a fresh one when the page
// closes. UI thread only.
class RtkHelper {
 public:
  explicit RtkHelper(RtkHelperDeps deps);
  RtkHelper(const RtkHelper&) = delete;
  RtkHelper& operator=(const RtkHelper&) = delete;

  // The installed handle, its proxy bound to `connection` (which must outlive the binding)
  // and connecting; onResult gets the connect result.
  static RtkHelper& getInstance(Connection& connection, std::function<void(bool)> onResult);
  [[nodiscard]] static RtkHelper& instance();

  // Bind and connect; for the installed handle use getInstance.
  void bind(Connection& connection, std::function<void(bool)> onResult);
  // Forwarded; the outcome reaches the page through the proxy's streams.
  void recover();
  void setPPK(const PPKInfo& info);
  void getNTrip();
  void setNTrip(const NTripInfo& info);
  // The first preset caster's source table at that port, else the receiver's.
  QCoro::Task<QList<MountPointInfo>> getMountPoint(QString port);
  // Disconnects the bound connection, if any, and puts a fresh, unbound proxy in place.
  QCoro::Task<> stop();

  [[nodiscard]] RtkProxy& rtkProxy() { return *proxy; }
  [[nodiscard]] Connection* connection() const { return bound; }

  // The module's current receiver, or null.
  [[nodiscard]] static KavoDevice* currentDevice();
  // The module's simulated receiver as the current one, connecting.
  static void connectTestDevice();

 private:
  KavoRepository& repository;
  std::function<QString()> casterHost;
  std::unique_ptr<RtkProxy> proxy;
  Connection* bound = nullptr;
};

}  // namespace kavo
