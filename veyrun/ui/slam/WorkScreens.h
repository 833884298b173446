#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

#include "kavo/rtk/core/GpsState.h"
#include "ui/slam/StandbyPageState.h"

class QQmlContext;

namespace veyrun {

class Navigator;
class RemainPhotoCountCubit;
class SlamFloatingStatus;

// How the work screens' QML reaches their states: `workScreens` in the root context. Owns the
// stand-by pages' services, the app-wide remaining-photo count and the floating status.
// UI thread only.
class WorkScreens : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* remainPhotoCount READ remainPhotoCount CONSTANT)
  Q_PROPERTY(QObject* floatingStatus READ floatingStatus CONSTANT)

 public:
  // `share` gives the known-device store's handle of a scanner the QML names; `fixName` is the
  // RTK module's label of a fix quality, which the status items show.
  WorkScreens(StandbyPageServices services,
              std::function<std::shared_ptr<SlamDevice>(SlamDevice*)> share,
              std::function<QString(kavo::GpsState)> fixName, QObject* parent = nullptr);
  ~WorkScreens() override;

  [[nodiscard]] RemainPhotoCountCubit& remainPhotos() const { return *cubit; }
  [[nodiscard]] SlamFloatingStatus& floating() const { return *pill; }
  [[nodiscard]] QObject* remainPhotoCount() const;
  [[nodiscard]] QObject* floatingStatus() const;
  [[nodiscard]] const std::function<QString(kavo::GpsState)>& fixNames() const { return fixName; }
  [[nodiscard]] StandbyPageServices& standbyServices() { return services; }

  // The state of a stand-by page opened for `device`; null for anything but a known scanner.
  // The page closes it with closeStandby when it goes.
  Q_INVOKABLE QObject* openStandby(QObject* device);
  Q_INVOKABLE void closeStandby(QObject* state);
  // The state of "/capture" over the registered test-shot controller; closed with closeCapture.
  Q_INVOKABLE QObject* openCapture();
  Q_INVOKABLE void closeCapture(QObject* state);

  // Keeps what the services point at for as long as the pages that use them.
  void keep(std::shared_ptr<void> owned) { kept = std::move(owned); }

  // Sets `workScreens`, `remainPhotoCount` and `slamFloatingStatus` in the context and gives
  // "/capture" its page. The context owns the result.
  static WorkScreens& compose(Navigator& navigator, QQmlContext& context,
                              StandbyPageServices services,
                              std::function<std::shared_ptr<SlamDevice>(SlamDevice*)> share,
                              std::function<QString(kavo::GpsState)> fixName);

 private:
  StandbyPageServices services;
  std::function<std::shared_ptr<SlamDevice>(SlamDevice*)> share;
  std::function<QString(kavo::GpsState)> fixName;
  RemainPhotoCountCubit* cubit;
  SlamFloatingStatus* pill;
  std::shared_ptr<void> kept;
};

}  // namespace veyrun
