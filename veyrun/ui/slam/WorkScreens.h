#pragma once

#include <functional>
#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "kavo/rtk/core/GpsState.h"
#include "ui/capture/CapturePageState.h"
#include "ui/slam/StandbyPageState.h"
#include "ui/status/RemainPhotoCountCubit.h"
#include "ui/status/SlamFloatingStatus.h"
#include "widgets/EngineProvided.h"

class QQmlContext;

namespace veyrun {

class Navigator;

// How the work screens' QML reaches their states: the singleton WorkScreens the composition
// gives the engine. Owns the stand-by pages' services, the app-wide remaining-photo count and
// the floating status. UI thread only.
class WorkScreens : public QObject, public EngineProvided<WorkScreens> {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(veyrun::RemainPhotoCountCubit* remainPhotoCount READ remainPhotoCount CONSTANT)
  Q_PROPERTY(veyrun::SlamFloatingStatus* floatingStatus READ floatingStatus CONSTANT)

 public:
  // `share` gives the known-device store's handle of a scanner the QML names; `fixName` is the
  // RTK module's label of a fix quality, which the status items show.
  WorkScreens(StandbyPageServices services,
              std::function<std::shared_ptr<SlamDevice>(SlamDevice*)> share,
              std::function<QString(kavo::GpsState)> fixName, QObject* parent = nullptr);
  ~WorkScreens() override;

  [[nodiscard]] RemainPhotoCountCubit& remainPhotos() const { return *cubit; }
  [[nodiscard]] SlamFloatingStatus& floating() const { return *pill; }
  [[nodiscard]] RemainPhotoCountCubit* remainPhotoCount() const { return cubit; }
  [[nodiscard]] SlamFloatingStatus* floatingStatus() const { return pill; }
  [[nodiscard]] const std::function<QString(kavo::GpsState)>& fixNames() const { return fixName; }
  [[nodiscard]] StandbyPageServices& standbyServices() { return services; }

  // The state of a stand-by page opened for `device`; null for anything but a known scanner.
  // The page closes it with closeStandby when it goes.
  Q_INVOKABLE veyrun::StandbyPageState* openStandby(QObject* device);
  Q_INVOKABLE void closeStandby(QObject* state);
  // The state of "/capture" over the registered test-shot controller; closed with closeCapture.
  Q_INVOKABLE veyrun::CapturePageState* openCapture();
  Q_INVOKABLE void closeCapture(QObject* state);

  // Keeps what the services point at for as long as the pages that use them.
  void keep(std::shared_ptr<void> owned) { kept = std::move(owned); }

  // Gives the context's engine the work screens and "/capture" its page. The context owns the
  // result.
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
