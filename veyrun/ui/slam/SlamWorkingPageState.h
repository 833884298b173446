#pragma once

#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "utils/KeepAwake.h"
#include "utils/OwnedTask.h"
#include "utils/ScreenOrientation.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

class SlamDialogs;
class SlamPageController;
class SlamRecordPointControls;
class ToastLayer;
class WorkPageViewer;

// What the working view works with; every reference outlives the state.
struct SlamWorkingPageDeps {
  SlamPageController& page;
  WorkPageViewer& viewer;
  KeepAwake& keepAwake;
  ScreenOrientation& orientation;
  // Whether the window is phone-sized: only there does the view turn the screen.
  std::function<bool()> isPhone;
  SlamDialogs& dialogs;
  ToastLayer& toasts;
  TimerSource& timers;
  // The live hub's current device, by serial number.
  std::function<void(const QString& serial)> setDevice;
  // The live hub's record-point callback; an empty function takes it back.
  std::function<void(std::function<void(const QMap<QString, QString>&)>)> setRecordPointCallback;
};

// The working view of the work page: the viewer area, follow mode and dimension, the job's
// start and stop, the scanner's record-point callbacks and the app's life cycle (the display
// stays awake while the view is in the foreground). UI thread only.
class SlamWorkingPageState final : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the work page makes it")
  Q_PROPERTY(bool areaVisible READ areaVisible NOTIFY stateChanged)
  Q_PROPERTY(bool isFollowMode READ isFollowMode NOTIFY stateChanged)
  Q_PROPERTY(bool isThreeDimensional READ isThreeDimensional NOTIFY stateChanged)
  Q_PROPERTY(bool isPanelOpen READ isPanelOpen NOTIFY stateChanged)

 public:
  static constexpr std::chrono::milliseconds settleDelay{100};

  explicit SlamWorkingPageState(SlamWorkingPageDeps deps, QObject* parent = nullptr);
  ~SlamWorkingPageState() override;

  // The control-point controls of the view, once they exist.
  void setRecordPointControls(SlamRecordPointControls* controls);

  void initState();
  void onInit();
  void onDispose();
  // The view goes for good: the screen's orientation and system bars are given back.
  void dispose();
  // The app's life cycle: a minimised or hidden window pauses the view, an active one
  // resumes it.
  void onApplicationStateChanged(Qt::ApplicationState state);
  // The page is left: the area hides and, unless the scanner works, the clouds go.
  Q_INVOKABLE void leave();

  Q_INVOKABLE void startWork();
  Q_INVOKABLE void endWork();
  Q_INVOKABLE void switchFollowMode();
  Q_INVOKABLE void setThreeDimensional(bool threeDimensional);
  Q_INVOKABLE void switchPanel();
  Q_INVOKABLE void clearViewer();
  // The rotation button: from portrait to landscape without system bars, and back.
  Q_INVOKABLE void rotate(bool portrait);
  void resetScreenOrientation();
  void onRecordPoint(const QMap<QString, QString>& data);

  [[nodiscard]] bool areaVisible() const { return state.areaVisible; }
  [[nodiscard]] bool isFollowMode() const { return state.followMode; }
  [[nodiscard]] bool isThreeDimensional() const { return state.threeDimensional; }
  [[nodiscard]] bool isPanelOpen() const { return state.panelOpen; }
  [[nodiscard]] bool isKeepingAwake() const { return awake.isHeld(); }

  // The mark index of a record-point callback; none when "index" is missing or no integer.
  [[nodiscard]] static std::optional<int> markIndex(const QMap<QString, QString>& data);

 signals:
  void stateChanged();
  // The viewer's clouds were dropped: the page shows the stand-by page again.
  void viewerCleared();

 private:
  struct State {
    bool areaVisible = true;
    bool followMode = true;
    bool threeDimensional = false;
    bool panelOpen = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void settle();
  void startConfirmed();
  void resetPageStatus();
  OwnedTask<> runStart();

  SlamWorkingPageDeps deps;
  State state;
  KeepAwakeHold awake;
  QPointer<SlamRecordPointControls> controls;
  std::optional<TimerSource::Handle> settleTimer;
};

}  // namespace veyrun
