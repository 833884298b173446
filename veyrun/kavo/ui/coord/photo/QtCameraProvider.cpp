/*
 * Drives one camera through QtMultimedia and reports back by signals. Starting a device by its
 * index builds a camera and an image capture, hangs both on a session that lives as long as the
 * provider, and forwards their signals as ready, failed, captured and captureFailed. The index
 * counts into the device list of the moment, which is read afresh for the names and again for the
 * start. The video output is set on the session, so it does not need a started camera.
 */
#include "kavo/ui/coord/photo/QtCameraProvider.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVariant>
#include <QVideoSink>

namespace kavo {

namespace {

QString cameraErrorCode(QCamera::Error error) {
  return error == QCamera::CameraError ? QStringLiteral("CameraError") : QStringLiteral("NoError");
}

QString captureErrorCode(QImageCapture::Error error) {
  switch (error) {
    case QImageCapture::NotReadyError:
      return QStringLiteral("NotReadyError");
    case QImageCapture::ResourceError:
      return QStringLiteral("ResourceError");
    case QImageCapture::OutOfSpaceError:
      return QStringLiteral("OutOfSpaceError");
    case QImageCapture::NotSupportedFeatureError:
      return QStringLiteral("NotSupportedFeatureError");
    case QImageCapture::FormatError:
      return QStringLiteral("FormatError");
    case QImageCapture::NoError:
      break;
  }
  return QStringLiteral("NoError");
}

}  // namespace

QtCameraProvider::QtCameraProvider(QObject* parent)
    : CameraProvider(parent), session(std::make_unique<QMediaCaptureSession>()) {}

// The session refers to the camera and the capture without owning them, so it lets go of both
// before the unique_ptrs delete them.
QtCameraProvider::~QtCameraProvider() {
  if (camera) camera->stop();
  session->setCamera(nullptr);
  session->setImageCapture(nullptr);
}

QStringList QtCameraProvider::cameras() const {
  QStringList names;
  for (const QCameraDevice& device : QMediaDevices::videoInputs()) names << device.description();
  return names;
}

void QtCameraProvider::start(int index) {
  const auto devices = QMediaDevices::videoInputs();
  if (index < 0 || index >= devices.size()) {
    emit failed({QStringLiteral("NoCamera"), QStringLiteral("No camera is available.")});
    return;
  }
  const QCameraDevice device = devices.at(index);
  camera = std::make_unique<QCamera>(device);
  // The largest resolution the camera offers.
  QCameraFormat best;
  for (const QCameraFormat& format : device.videoFormats()) {
    const QSize size = format.resolution();
    // A null best takes the first format; after that only a strictly larger pixel count replaces
    // it, so the first of equals stays. 1920x1080 with 2073600 pixels beats 1280x960 with 1228800.
    if (best.isNull() ||
        size.width() * size.height() > best.resolution().width() * best.resolution().height()) {
      best = format;
    }
  }
  if (!best.isNull()) camera->setCameraFormat(best);
  imageCapture = std::make_unique<QImageCapture>();
  session->setCamera(camera.get());
  session->setImageCapture(imageCapture.get());
  // Connected before camera->start() below, so that an error or activation raised during the start
  // is not missed.
  connect(camera.get(), &QCamera::errorOccurred, this,
          [this](QCamera::Error error, const QString& text) {
            emit failed({cameraErrorCode(error), text});
          });
  connect(camera.get(), &QCamera::activeChanged, this, [this](bool active) {
    if (active) emit ready();
  });
  connect(imageCapture.get(), &QImageCapture::imageSaved, this,
          [this](int, const QString& path) { emit captured(path); });
  connect(imageCapture.get(), &QImageCapture::errorOccurred, this,
          [this](int, QImageCapture::Error error, const QString& text) {
            emit captureFailed({captureErrorCode(error), text});
          });
  camera->start();
}

// An active camera alone is not enough: the image capture has its own readiness, which drops while
// a picture is being taken.
bool QtCameraProvider::isReady() const {
  return camera && camera->isActive() && imageCapture && imageCapture->isReadyForCapture();
}

void QtCameraProvider::setVideoOutput(QObject* videoOutput) {
  session->setVideoOutput(videoOutput);
}

void QtCameraProvider::capture(const QString& path) {
  if (!imageCapture) {
    emit captureFailed({QStringLiteral("NotReadyError"), QStringLiteral("no camera")});
    return;
  }
  // The outcome comes later, through the imageSaved and errorOccurred connections made in start().
  imageCapture->captureToFile(path);
}

}  // namespace kavo
