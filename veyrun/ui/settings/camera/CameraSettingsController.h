#pragma once

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "slam/controllers/PellarController.h"
#include "ui/settings/camera/SlamCameraState.h"
#include "utils/OwnedTask.h"
#include "widgets/NumberStepController.h"
#include "widgets/dialog/TimerSource.h"
#include "widgets/slam/ErrorStateController.h"

namespace veyrun {

class ControllerRegistry;
class OvDialog;
class PellarCameraController;
class ToastService;

struct CameraSettingsDeps {
  // Where the general settings keep the scanner's PellarCameraController.
  ControllerRegistry& controllers;
  OvDialog& dialogs;
  // The toasts and the loading overlay.
  ToastService& toasts;
  TimerSource& timers;
};

// The camera page of a first-generation scanner: the load behind the overlay, the on/off
// switch with its confirmation and two-step sequences, the debounced photo interval, the
// anti-flicker picker and the fault indicator. The page never owns the registered camera
// controller; it looks it up each time. UI thread only; timers and tasks it started do nothing
// once it is gone.
class CameraSettingsController final : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the general settings for their camera page")
  Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY stateChanged)
  Q_PROPERTY(bool isCameraOn READ isCameraOn NOTIFY stateChanged)
  Q_PROPERTY(bool showCameraContent READ showCameraContent NOTIFY stateChanged)
  Q_PROPERTY(bool showExposure READ showExposure NOTIFY stateChanged)
  Q_PROPERTY(QString exposureText READ exposureText NOTIFY stateChanged)
  Q_PROPERTY(QStringList exposureChoices READ exposureChoices CONSTANT)
  Q_PROPERTY(bool canPickExposure READ canPickExposure NOTIFY stateChanged)
  Q_PROPERTY(bool cameraHasError READ cameraHasError NOTIFY stateChanged)
  Q_PROPERTY(bool showNotice READ showNotice NOTIFY stateChanged)
  Q_PROPERTY(QString noticeText READ noticeText NOTIFY stateChanged)
  Q_PROPERTY(veyrun::NumberStepController* stepper READ stepper NOTIFY stateChanged)
  Q_PROPERTY(veyrun::ErrorStateController* errorState READ errorState NOTIFY stateChanged)

 public:
  static constexpr std::chrono::milliseconds intervalDebounce{500};
  // Main versions up to this one report camera faults only while the camera is on.
  static constexpr qint64 lastVersionWithoutOffFaults = 1445;

  CameraSettingsController(CameraSettingsDeps deps, PellarController& device,
                           QObject* parent = nullptr);
  ~CameraSettingsController() override;

  // Starts the load.
  void onInit();

  [[nodiscard]] bool isLoaded() const { return state.isLoaded; }
  [[nodiscard]] bool isCameraOn() const { return state.edit.isCameraOn; }
  [[nodiscard]] bool showCameraContent() const { return state.origin.isCameraOn; }
  [[nodiscard]] bool showExposure() const;
  [[nodiscard]] QString exposureText() const;
  [[nodiscard]] QStringList exposureChoices() const;
  [[nodiscard]] bool canPickExposure() const { return !state.cameraHasError; }
  [[nodiscard]] bool cameraHasError() const { return state.cameraHasError; }
  [[nodiscard]] bool showNotice() const { return state.cameraHasError || !state.isLoaded; }
  [[nodiscard]] QString noticeText() const;
  [[nodiscard]] NumberStepController* stepper() const { return state.stepper; }
  [[nodiscard]] ErrorStateController* errorState() const;
  [[nodiscard]] const SlamCameraState& editState() const { return state.edit; }
  [[nodiscard]] const SlamCameraState& originState() const { return state.origin; }

  // The switch was tapped towards `on`.
  Q_INVOKABLE void setCameraOn(bool on);
  // The picker's Confirm with the text then selected.
  Q_INVOKABLE void pickExposure(const QString& text);

  [[nodiscard]] OwnedTask<> handleSetCameraStatus(bool on);
  // The fault indicator's operations.
  [[nodiscard]] OwnedTask<bool> detectCameraError();
  [[nodiscard]] OwnedTask<QStringList> cameraErrors();

 signals:
  void stateChanged();

 private:
  struct State {
    SlamCameraState edit;
    SlamCameraState origin;
    bool isLoaded = false;
    bool cameraHasError = false;
    // Rebuilt from the edited interval; a child of this object.
    NumberStepController* stepper = nullptr;
    bool operator==(const State&) const = default;
  };

  void setState(State next);
  [[nodiscard]] OwnedTask<> load();
  [[nodiscard]] OwnedTask<> confirmSetCameraStatus(bool on);
  [[nodiscard]] OwnedTask<bool> setCameraState(bool on);
  [[nodiscard]] OwnedTask<bool> setSupportNoCamera(bool on);
  [[nodiscard]] OwnedTask<> writePhotoInterval(double seconds);
  [[nodiscard]] OwnedTask<> setExposureParam(int code);
  // A stepper starting at the edited interval, clamped into the range and onto its grid.
  void rebuildStepper();
  void updateStepperEnabled();
  void onStep(double seconds);
  [[nodiscard]] PellarCameraController* camera() const;

  CameraSettingsDeps deps;
  QPointer<PellarController> device;
  State state;
  ErrorStateController* indicator = nullptr;
  std::optional<TimerSource::Handle> debounce;
  double pendingInterval = 0;
};

}  // namespace veyrun
