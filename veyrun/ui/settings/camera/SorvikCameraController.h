#pragma once

#include <cstdint>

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
  Q_PROPERTY(bool showOptical READ showOptical CONSTANT)
  Q_PROPERTY(bool isOpticalOn READ isOpticalOn NOTIFY cameraStatusChanged)
  Q_PROPERTY(bool isColorOn READ isColorOn NOTIFY cameraStatusChanged)
  Q_PROPERTY(QString opticalExposureText READ opticalExposureText NOTIFY cameraStatusChanged)
  Q_PROPERTY(QString colorExposureText READ colorExposureText NOTIFY cameraStatusChanged)
  Q_PROPERTY(bool cameraHasError READ cameraHasError NOTIFY cameraHasErrorChanged)
  Q_PROPERTY(QStringList exposureChoices READ exposureChoices CONSTANT)

 public:
  static constexpr const char* registryName = "SorvikCameraController";

  SorvikCameraController(SlamSeries2nd& device, ToastService& toasts, QObject* parent = nullptr);

  // Reads the camera information once.
  void onInit();

  [[nodiscard]] const Camera& cameraStatus() const { return status; }
  [[nodiscard]] bool showOptical() const;
  [[nodiscard]] bool isOpticalOn() const { return status.optCamSet.open == 1; }
  [[nodiscard]] bool isColorOn() const { return status.corCamSet.open == 1; }
  [[nodiscard]] QString opticalExposureText() const;
  [[nodiscard]] QString colorExposureText() const;
  [[nodiscard]] bool cameraHasError() const { return hasError; }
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
  void cameraStatusChanged();
  void cameraHasErrorChanged();

 private:
  QPointer<SlamSeries2nd> scanner;
  ToastService& toasts;
  Camera status;
  bool hasError = false;
  std::uint64_t issued = 0;
  std::uint64_t applied = 0;
};

}  // namespace veyrun
