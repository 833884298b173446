#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/controllers/ServiceToastLayer.h"
#include "slam/controllers/SlamDevice.h"
#include "slam/models/SlamRecordPointType.h"
#include "slam/service/WebDavHelper.h"
#include "ui/capture/CaptureController.h"
#include "ui/slam/control_point/GcpNameForm.h"
#include "ui/slam/control_point/RecordPointController.h"
#include "ui/slam/control_point/RecordPointGates.h"
#include "utils/OwnedTask.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/dialog/TimerSource.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {

class CloudEnginManager;

// The waits of the controls; the defaults are the product's.
struct RecordPointTimings {
  std::chrono::milliseconds statusPoll{5000};
  // After an add's answer, before another add is taken and the overlay goes.
  std::chrono::milliseconds afterAnswer{500};
  // After a cancelled add dialog, before its name is emptied.
  std::chrono::milliseconds clearAfterCancel{300};
  // How long a first-generation point waits for the callback that lets it be named.
  std::chrono::milliseconds namingTimeout{10000};
  std::chrono::milliseconds listRefresh{2000};
};

// What the controls work with; every reference outlives them.
struct RecordPointControlsDeps {
  SlamDevice& device;
  TimerSource& timers;
  ToastService& toasts;
  OvDialog& dialogs;
  // Marks points in the viewer; none leaves them unmarked.
  CloudEnginManager* viewer = nullptr;
  // Shows the work page's static count-down.
  std::function<void()> onStaticCountDown{};
  WebDavSettings webDav = {};
  RecordPointTimings timings = {};
  // The app's cache folder; the feature dialog's test shots go to its "snap" folder.
  QString cacheFolder = {};
};

// The control-point controls of a running job: the GCP mode of a first-generation scanner,
// adding control, static and feature points with the firmware's gates, the scanner's
// record-point callbacks, and the point-list dialog with its pages. Made when the work page
// shows them; `dispose` ends them. UI thread only.
class SlamRecordPointControls : public QObject, public TaskOwner {
  Q_OBJECT
  QML_NAMED_ELEMENT(RecordPointControls)
  QML_UNCREATABLE("the work page makes them")
  Q_PROPERTY(bool showModeButton READ showModeButton NOTIFY changed)
  Q_PROPERTY(bool recordPointMode READ recordPointMode NOTIFY changed)
  Q_PROPERTY(bool showAdd READ showAdd NOTIFY changed)
  Q_PROPERTY(bool showStatic READ showStatic NOTIFY changed)
  Q_PROPERTY(bool showAddFeature READ showAddFeature NOTIFY changed)
  Q_PROPERTY(bool showPointList READ showPointList NOTIFY changed)
  Q_PROPERTY(bool pointListOpen READ pointListOpen NOTIFY changed)
  Q_PROPERTY(bool isCameraOn READ isCameraOn NOTIFY changed)
  Q_PROPERTY(veyrun::GcpNameForm* nameForm READ nameForm CONSTANT)
  Q_PROPERTY(veyrun::RecordPointController* points READ points CONSTANT)

 public:
  explicit SlamRecordPointControls(RecordPointControlsDeps deps, QObject* parent = nullptr);
  ~SlamRecordPointControls() override;

  // Reads the camera and the GCP mode, starts the status poll and the point refresh.
  void initState();
  // Stops the poll and the point refresh; a second call does nothing more.
  void dispose();

  [[nodiscard]] bool showModeButton() const { return state.buttons.mode; }
  [[nodiscard]] bool recordPointMode() const { return state.recordPointMode; }
  [[nodiscard]] bool showAdd() const { return state.buttons.add; }
  [[nodiscard]] bool showStatic() const { return state.buttons.staticPoint; }
  [[nodiscard]] bool showAddFeature() const { return state.buttons.addFeature; }
  [[nodiscard]] bool showPointList() const { return state.buttons.list; }
  [[nodiscard]] bool pointListOpen() const { return state.pointListOpen; }
  [[nodiscard]] bool isCameraOn() const { return state.isCameraOn; }
  [[nodiscard]] GcpNameForm* nameForm() const { return form; }
  [[nodiscard]] RecordPointController* points() const { return pointController; }
  [[nodiscard]] RecordPointGates gates() const;
  [[nodiscard]] bool isRequesting() const { return requesting; }
  [[nodiscard]] bool isNamingPending() const { return naming.has_value(); }
  // The feature dialog's test shot, made with the first dialog that shows it; null before.
  [[nodiscard]] CaptureController* featureCapture() const { return featureShot.get(); }

  // The buttons.
  Q_INVOKABLE void switchMode();
  Q_INVOKABLE void addGcp() { beforeSetGcp(SlamRecordPointType::control); }
  Q_INVOKABLE void addFeature() { beforeSetGcp(SlamRecordPointType::feature); }
  Q_INVOKABLE void startStatic();
  // "Frame Selection" on the static count-down: a static point, without a dialog.
  Q_INVOKABLE void frameSelect() {
    static_cast<void>(addRecordPointWithName(SlamRecordPointType::static_));
  }
  Q_INVOKABLE void openPointList();
  Q_INVOKABLE void closePointList();

  // The add dialog of `type`, refused while the scanner is not working.
  void beforeSetGcp(SlamRecordPointType type);
  // Records a point of `type` with the name form's name; the static count-down's "Frame
  // Selection" calls it with `static_`. The dialog, when given, closes once it is recorded.
  [[nodiscard]] OwnedTask<> addRecordPointWithName(SlamRecordPointType type,
                                                   QPointer<BaseDialog> dialog = {});
  // One record-point callback of the scanner, after the work page marked the viewer; none
  // for the add's own follow-up.
  [[nodiscard]] OwnedTask<> onRecordPoint(std::optional<QMap<QString, QString>> data);
  // Reads the GCP mode; false when the scanner gave none.
  [[nodiscard]] OwnedTask<bool> getRecordPointStatus();
  // Switches the GCP mode of a first-generation scanner; true when the scanner confirmed.
  [[nodiscard]] OwnedTask<bool> setRecordPointMode();

 signals:
  void changed();
  // The work page shows its static count-down.
  void staticCountDownRequested();

 private:
  // A first-generation point waiting for the callback that tells its index.
  struct Naming {
    qint64 expectedIndex = 0;
    QString name;
    TimerSource::Handle timeout = 0;
    int id = 0;
  };

  struct State {
    bool recordPointMode = false;
    bool isCameraOn = false;
    bool pointListOpen = false;
    // By the model, the scanner's versions and the mode.
    RecordPointButtons buttons;
    bool operator==(const State&) const = default;
  };
  // Sets the state with its buttons as the scanner's versions allow them now.
  void setState(State next);
  void setMode(bool next);
  void scheduleStatusPoll();
  void stopStatusPoll();
  OwnedTask<> getCameraStatus();
  void showStaticCountDown();
  void endRequestSoon(BusyHold hold);
  OwnedTask<bool> tryRecord(SlamRecordPointType type);
  OwnedTask<bool> addRecordPointSorvik(SlamRecordPointType type);
  OwnedTask<bool> addRecordPointPellar(SlamRecordPointType type);
  OwnedTask<> onRecordPointPellar(std::optional<QMap<QString, QString>> data);
  void onRecordPointSorvik(const std::optional<QMap<QString, QString>>& data);
  void awaitNaming(qint64 expected, QString name);
  OwnedTask<> runNaming(qint64 index);
  void failNaming(const QString& why);
  void clearNaming();
  void toast(const QString& key, const QString& english);

  RecordPointControlsDeps deps;
  GcpNameForm* form;
  RecordPointController* pointController;
  State state;
  qint64 lastRecordPointIndex = -1;
  bool requesting = false;
  bool switching = false;
  bool disposed = false;
  std::optional<Naming> naming;
  int namings = 0;
  std::optional<TimerSource::Handle> statusTimer;
  std::optional<TimerSource::Handle> clearTimer;
  // An add's overlay stays a moment after the answer.
  BusyHold answered;
  std::optional<TimerSource::Handle> answerTimer;
  ServiceToastLayer shotToasts;
  std::unique_ptr<CaptureController> featureShot;
};

}  // namespace veyrun
