#pragma once

#include <cstdint>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "slam/controllers/SlamSeries2nd.h"
#include "slam/models/Camera.h"
#include "slam/models/CameraControlType.h"
#include "slam/models/CameraType.h"
#include "utils/OwnedTask.h"

namespace veyrun {

class ToastService;

// The camera settings of one second-generation scanner, shared through the controller registry
// by the general settings and the camera page while the general settings are open: the camera
// information, the writes of one camera's switch or anti-flicker code, and the fault test.
// Camera-information answers are numbered: one older than the last applied is dropped, so a
// late answer cannot put a switch back. UI thread only; the scanner may go first.
class SorvikCameraController final : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the general settings and kept in the controller registry")
  Q_PROPERTY(bool showOptical READ showOptical CONSTANT)
  Q_PROPERTY(bool isOpticalOn READ isOpticalOn NOTIFY stateChanged)
  Q_PROPERTY(bool isColorOn READ isColorOn NOTIFY stateChanged)
  Q_PROPERTY(QString opticalExposureText READ opticalExposureText NOTIFY stateChanged)
  Q_PROPERTY(QString colorExposureText READ colorExposureText NOTIFY stateChanged)
  Q_PROPERTY(bool cameraHasError READ cameraHasError NOTIFY stateChanged)
  Q_PROPERTY(QStringList exposureChoices READ exposureChoices CONSTANT)

 public:
  static constexpr const char* registryName = "SorvikCameraController";

  SorvikCameraController(SlamSeries2nd& device, ToastService& toasts, QObject* parent = nullptr);

  // Reads the camera information once.
  void onInit();

  [[nodiscard]] const Camera& cameraStatus() const { return status; }
  [[nodiscard]] bool showOptical() const;
  [[nodiscard]] bool isOpticalOn() const { return state.opticalOn; }
  [[nodiscard]] bool isColorOn() const { return state.colorOn; }
  [[nodiscard]] QString opticalExposureText() const;
  [[nodiscard]] QString colorExposureText() const;
  [[nodiscard]] bool cameraHasError() const { return state.hasError; }
  [[nodiscard]] QStringList exposureChoices() const;
  [[nodiscard]] SlamSeries2nd* device() const { return scanner.data(); }

  // `camera` is the CameraType's position (0 optical, 1 colour).
  Q_INVOKABLE void setCameraStatus(int camera, bool on);
  // The picker's Confirm: a text that is not a choice writes nothing.
  Q_INVOKABLE void pickExposure(int camera, const QString& text);
  // Starts a camera-information read, as every build of the page does.
  Q_INVOKABLE void refresh();

  [[nodiscard]] OwnedTask<> getCameraStatus();
  [[nodiscard]] OwnedTask<> setCameraConfigByType(CameraType camera, CameraControlType control,
                                                  int value);
  [[nodiscard]] OwnedTask<bool> getCameraHasError();
  [[nodiscard]] OwnedTask<QStringList> getCameraErrors();

 signals:
  void stateChanged();

 private:
  struct State {
    bool opticalOn = false;
    bool colorOn = false;
    qint64 opticalExposure = 0;
    qint64 colorExposure = 0;
    bool hasError = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  // The shown fields of the camera information.
  void showStatus();

  QPointer<SlamSeries2nd> scanner;
  ToastService& toasts;
  // The last applied camera information, whole.
  Camera status;
  State state;
  std::uint64_t issued = 0;
  std::uint64_t applied = 0;
};

}  // namespace veyrun
