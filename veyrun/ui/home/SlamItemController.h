#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include "ui/home/SlamItemCard.h"
#include "utils/OwnedTask.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

class CalibrationHelper;
class ConnectionController;
class LocationController;
class OvDialog;
class SlamDevice;
class SlamDeviceManager;
class SlamRepository;
class Throttle;
class ToastLayer;

// What a press must pass before a scanner is opened. Where the Wi-Fi name needs no location
// permission (Linux), the permission alone is asked: a desktop without a position source
// still opens scanners.
enum class SlamItemLocationGate { permissionAndService, permissionOnly };

// The services an entry works with; all outlive every entry and every attempt.
struct SlamItemDeps {
  ConnectionController& connection;
  SlamDeviceManager& discovery;
  SlamRepository& repository;
  // Shared by all entries of the run.
  Throttle& throttle;
  TimerSource& timers;
  LocationController& location;
  SlamItemLocationGate gate = SlamItemLocationGate::permissionAndService;
  ToastLayer& toasts;
  OvDialog& dialogs;
  // Pushes a named route with its argument; false when no page opens.
  std::function<bool(const QString&, const QVariant&)> pushRoute;
  // The calibration helper of the run; null when none.
  std::function<QCoro::Task<CalibrationHelper*>()> calibration;
};

// One device entry of the home: whether its scanner is reachable from here and the attempt
// that opens it onto the work page. An attempt keeps only a guarded reference to its entry:
// when the entry goes first, the attempt's toasts, dialog and push still happen. UI thread only.
// The card's base is named in full so that the type registration finds it as the prototype.
class SlamItemController : public veyrun::SlamItemCard, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the device grid's view")
  Q_PROPERTY(bool isReachable READ isReachable NOTIFY stateChanged)
  Q_PROPERTY(QString sn READ sn NOTIFY stateChanged)
  // The device object's identifier, under which the entry is registered.
  Q_PROPERTY(QString deviceId READ deviceId CONSTANT)

 public:
  static constexpr const char* throttleKey = "getDeviceStatus";
  static constexpr std::chrono::milliseconds throttleWindow{500};
  static constexpr std::chrono::milliseconds checkGuard{30000};

  SlamItemController(SlamItemDeps deps, std::shared_ptr<SlamDevice> device,
                     QObject* parent = nullptr);
  ~SlamItemController() override;

  void onInit();
  void onClose();

  [[nodiscard]] bool isClosed() const { return closed; }
  [[nodiscard]] bool isChecking() const override { return state.checking; }
  [[nodiscard]] bool isReachable() const { return state.reachable; }
  [[nodiscard]] bool isConnected() const override;
  [[nodiscard]] bool isLinked() const override { return isConnected() || state.reachable; }
  [[nodiscard]] QString nameText() const override;
  [[nodiscard]] QString idText() const override;
  [[nodiscard]] QString sn() const;
  [[nodiscard]] QString picture() const override;
  [[nodiscard]] QString deviceId() const;
  [[nodiscard]] const std::shared_ptr<SlamDevice>& device() const { return slam; }

  // The entry's tap: the shared throttle, then the location gate, then openDevice.
  Q_INVOKABLE void press();
  // One open attempt; ignored while one runs.
  void openDevice();

 private:
  [[nodiscard]] static QCoro::Task<> runAttempt(QPointer<SlamItemController> self,
                                                std::uint64_t number, SlamItemDeps deps,
                                                std::shared_ptr<SlamDevice> device);
  [[nodiscard]] static QCoro::Task<std::optional<QString>> performAction(
      SlamItemDeps deps, std::shared_ptr<SlamDevice> device);
  [[nodiscard]] static QCoro::Task<std::optional<QString>> checkAndToDevicePage(
      SlamItemDeps deps, std::shared_ptr<SlamDevice> device);
  [[nodiscard]] static QCoro::Task<> toDeviceStatePage(SlamItemDeps deps,
                                                       std::shared_ptr<SlamDevice> device);
  [[nodiscard]] static QCoro::Task<> showDeviceConnect(SlamItemDeps deps,
                                                       std::shared_ptr<SlamDevice> device);
  static void handleConnectionError(SlamItemDeps& deps, const SlamDevice& device);
  [[nodiscard]] OwnedTask<> checkNetwork();
  [[nodiscard]] OwnedTask<> gateThenOpen();
  // The device's link, name and serial are read from it; its link changes notify too.
  struct State {
    bool checking = false;
    bool reachable = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void endAttempt(std::uint64_t number);
  void setChecking(bool next);

  SlamItemDeps deps;
  std::shared_ptr<SlamDevice> slam;
  State state;
  bool closed = false;
  bool initialised = false;
  std::uint64_t attempts = 0;
  std::optional<TimerSource::Handle> checkTimer;
  QMetaObject::Connection networkListener;
  QMetaObject::Connection deviceListSubscription;
  QMetaObject::Connection linkListener;
};

}  // namespace veyrun
