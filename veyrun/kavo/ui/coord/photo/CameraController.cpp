/*
 * Passes the page's commands to the camera provider and turns the provider's signals into toasts,
 * page signals and log lines. Starting and capturing return no result here; the outcome arrives
 * later through the connections made in the constructor. One flag, set at the shutter and cleared
 * by either capture outcome, keeps captures from overlapping.
 */
#include "kavo/ui/coord/photo/CameraController.h"

#include <QLoggingCategory>

namespace kavo {

namespace {
Q_LOGGING_CATEGORY(cameraLog, "kavo.coord.camera")
}

CameraController::CameraController(Deps deps, QObject* parent)
    : QObject(parent),
      provider(deps.provider),
      toast(std::move(deps.toast)),
      capturePath(std::move(deps.capturePath)) {
  connect(&provider, &CameraProvider::ready, this, &CameraController::readyChanged);
  connect(&provider, &CameraProvider::failed, this, &CameraController::onFailed);
  connect(&provider, &CameraProvider::captured, this, [this](const QString& path) {
    // Cleared before the signal goes out, so a slot on photoCaptured can already take the next
    // picture.
    capturing = false;
    qCInfo(cameraLog).noquote() << "takePicture:" + path;
    emit photoCaptured(path);
  });
  // A failed capture gives no photo and no message.
  connect(&provider, &CameraProvider::captureFailed, this,
          [this](const CameraError&) { capturing = false; });
}

void CameraController::initialise() {
  const QStringList cameras = provider.cameras();
  if (cameras.isEmpty()) {
    // Having no camera takes the same path as a failed start: toast, then a request to close.
    onFailed({QStringLiteral("NoCamera"), QStringLiteral("No camera is available.")});
    return;
  }
  provider.start(0);
}

void CameraController::setVideoOutput(QObject* videoOutput) {
  provider.setVideoOutput(videoOutput);
}

void CameraController::onFailed(const CameraError& error) {
  // The code only selects the log line; both cases go on to the toast and the close request.
  if (error.code == QLatin1String("CameraAccessDenied")) {
    qCInfo(cameraLog) << "User denied camera access.";
  } else {
    qCInfo(cameraLog) << "Handle other errors.";
  }
  qCInfo(cameraLog).noquote() << "CameraException:" + error.description;
  if (toast) toast(QStringLiteral("Error: ") + error.description);
  emit closeRequested();
}

void CameraController::showInSnackBar() {
  if (toast) toast(notReadyText());
  bar = notReadyText();
  emit messageBarChanged();
}

void CameraController::takePicture() {
  if (!provider.isReady()) {
    showInSnackBar();
    return;
  }
  // Presses during a running capture are dropped, not queued.
  if (capturing) return;
  capturing = true;
  provider.capture(capturePath ? capturePath() : QString());
}

}  // namespace kavo
