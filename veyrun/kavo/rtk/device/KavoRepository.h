#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "kavo/rtk/core/NtripSourceGetter.h"
#include "kavo/rtk/core/status/ApnDatabase.h"
#include "kavo/rtk/device/KavoDevice.h"
#include "kavo/rtk/device/PointMeasure.h"
#include "kavo/rtk/device/ReceiverStreams.h"
#include "utils/Observable.h"
#include "widgets/dialog/TimerSource.h"

namespace kavo {

// What the repository works with; the references outlive it.
struct KavoRepositoryDeps {
  veyrun::TimerSource& timers;
  // The operators' APN database; none until the module's database reader is part of the app,
  // and then every APN check fails as unreadable and changes nothing.
  ApnDatabase* apnDatabase = nullptr;
  PointMeasurerFactory measurers{};
  NtripSourceSettings ntrip{};
};

// The module's one repository of the current receiver: it republishes that receiver's
// connection state, status and raw text, holds the APN database and runs point
// measurements. Only the current receiver's events reach its streams. UI thread only.
class KavoRepository final : public ReceiverStreams {
 public:
  static constexpr char testDeviceName[] = "KAVO1002312250001";

  explicit KavoRepository(KavoRepositoryDeps deps);
  ~KavoRepository() override;
  KavoRepository(const KavoRepository&) = delete;
  KavoRepository& operator=(const KavoRepository&) = delete;

  // The installed repository of the run.
  [[nodiscard]] static KavoRepository& instance();
  // The installed repository, or null before the module is made and after it ended.
  [[nodiscard]] static KavoRepository* installed();

  [[nodiscard]] KavoDevice* device() const { return current.get(); }
  [[nodiscard]] std::optional<ConnectState> state() const { return currentState; }
  // Makes `device` the current receiver; the previous one and its forwarding go.
  void setDevice(std::unique_ptr<KavoDevice> device);
  // A simulated KAVO100 as the current receiver, not connected.
  KavoDevice& newTestDevice();

  [[nodiscard]] veyrun::Subscription listenRtkStatus(
      std::function<void(const RtkStatus&)> listener) override;
  [[nodiscard]] veyrun::Subscription listenState(
      std::function<void(ConnectState)> listener) override;
  // The current receiver's raw text chunks, from the moment of listening.
  [[nodiscard]] veyrun::Subscription listenData(std::function<void(const QString&)> listener);

  [[nodiscard]] ApnDatabase& apnReader() { return *database; }
  // The receivers' API settings the repository makes devices with.
  [[nodiscard]] RtkProxyDeps proxyDeps();

  // Without a receiver: onError(noDevice) at once. Otherwise switches the receiver's
  // satellite details off and starts a measurement, which is dropped after its result or
  // error.
  void pointMeasure(MeasureCallbacks callbacks, int total);
  void cancelMeasure();

 private:
  template <class T>
  struct Listeners {
    std::shared_ptr<veyrun::detail::Listeners<T>> list =
        std::make_shared<veyrun::detail::Listeners<T>>();
    veyrun::Subscription add(std::function<void(const T&)> fn) {
      return list->add(list, std::move(fn));
    }
    void send(const T& value) {
      const auto snapshot = list->byId;
      for (const auto& [id, fn] : snapshot) {
        if (list->byId.contains(id)) fn(value);
      }
    }
  };

  veyrun::TimerSource& timers;
  std::unique_ptr<ApnDatabase> unavailableDatabase;
  ApnDatabase* database;
  PointMeasurerFactory measurers;
  NtripSourceSettings ntrip;
  std::unique_ptr<KavoDevice> current;
  std::optional<ConnectState> currentState;
  Listeners<const RtkStatus*> statusListeners;
  Listeners<ConnectState> stateListeners;
  Listeners<QString> dataListeners;
  veyrun::Subscription statusForwarding;
  veyrun::Subscription dataForwarding;
  veyrun::Subscription stateForwarding;
  std::unique_ptr<PointMeasurer> measurer;
};

}  // namespace kavo
