#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/controllers/PellarController.h"
#include "ui/settings/camera/SlamCameraState.h"
#include "utils/OwnedTask.h"

namespace veyrun {

// The camera settings of one first-generation scanner, shared through the controller registry
// by the general settings (its camera row) and the camera page while the general settings are
// open. Each read asks the scanner, keeps the answer in `cameraState` and returns it; without an
// answer the read's fallback is kept. UI thread only; the scanner may go first.
class PellarCameraController final : public QObject, public TaskOwner {
  Q_OBJECT
  Q_PROPERTY(bool isCameraOn READ isCameraOn NOTIFY cameraStateChanged)
  Q_PROPERTY(double photoInterval READ photoInterval NOTIFY cameraStateChanged)

 public:
  static constexpr const char* registryName = "PellarCameraController";

  explicit PellarCameraController(PellarController& device, QObject* parent = nullptr);

  [[nodiscard]] const SlamCameraState& cameraState() const { return state; }
  [[nodiscard]] bool isCameraOn() const { return state.isCameraOn; }
  [[nodiscard]] double photoInterval() const { return state.photoInterval; }
  [[nodiscard]] PellarController* device() const { return scanner.data(); }

  // False without an answer.
  [[nodiscard]] OwnedTask<bool> getCameraStatus();
  // 1 without an answer.
  [[nodiscard]] OwnedTask<qint64> getExposureFreq();
  // The optional settings' work-without-camera value; 0 without an answer or value.
  [[nodiscard]] OwnedTask<qint64> getSupportNoCamera();
  // Seconds; 1 without an answer.
  [[nodiscard]] OwnedTask<double> getPhotoInterval();
  // Writes the interval, then reads it back whatever the write gave; the write's result.
  [[nodiscard]] OwnedTask<bool> setPhotoInterval(double seconds);

 signals:
  void cameraStateChanged();

 private:
  void setState(SlamCameraState next);

  QPointer<PellarController> scanner;
  SlamCameraState state;
};

}  // namespace veyrun
