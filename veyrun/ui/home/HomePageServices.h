#pragma once

#include <functional>
#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "ui/home/HomeDesktopPageState.h"
#include "ui/home/HomePageBase.h"
#include "widgets/EngineProvided.h"

class QQmlContext;

namespace veyrun {

class CloudEnginManager;
class MainWindowOnTop;
class PreviewWindow;
class SlamDataHelper;
class SubscriptionClientSubscriber;
class SystemWallClock;
class TimerSource;
class ToastSnackbar;

// The production objects behind the desktop home page, made when the page first asks for
// its state: by then the global state and the main window exist. `context` is the QML root
// context, read for the main window's close protection; it outlives the services.
class HomePageServices : public QObject, public EngineProvided<HomePageServices> {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(veyrun::HomeDesktopPageState* state READ state CONSTANT)

 public:
  // `viewer`: the app's one viewer facade, which the work page shares. `makeBase`: the device
  // home's state that the page runs, none without one.
  // `hub` and `timers`: the run's live data and timers, which outlive the services.
  HomePageServices(QQmlContext& context, SlamDataHelper& hub, TimerSource& timers,
                   std::function<CloudEnginManager&()> viewer, HomePageBaseFactory makeBase = {},
                   QObject* parent = nullptr);
  ~HomePageServices() override;

  [[nodiscard]] HomeDesktopPageState* state();

 private:
  QQmlContext& context;
  SlamDataHelper& hub;
  TimerSource& timers;
  std::function<CloudEnginManager&()> viewer;
  HomePageBaseFactory makeBase;
  std::unique_ptr<SystemWallClock> clock;
  CloudEnginManager* engine = nullptr;
  std::unique_ptr<MainWindowOnTop> onTop;
  std::unique_ptr<PreviewWindow> window;
  std::unique_ptr<SubscriptionClientSubscriber> subscriber;
  std::unique_ptr<ToastSnackbar> snackbar;
  std::unique_ptr<HomeDesktopPageState> page;
};

}  // namespace veyrun
