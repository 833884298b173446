#pragma once

#include <memory>

#include "kavo/ui/coord/photo/CameraProvider.h"

class QCamera;
class QImageCapture;
class QMediaCaptureSession;

namespace kavo {

// The cameras of QtMultimedia: QMediaDevices' list, the chosen camera at its largest
// resolution, QImageCapture to a file.
class QtCameraProvider final : public CameraProvider {
  Q_OBJECT
 public:
  explicit QtCameraProvider(QObject* parent = nullptr);
  ~QtCameraProvider() override;

  [[nodiscard]] QStringList cameras() const override;
  void start(int index) override;
  [[nodiscard]] bool isReady() const override;
  void setVideoOutput(QObject* videoOutput) override;
  void capture(const QString& path) override;

 private:
  std::unique_ptr<QMediaCaptureSession> session;
  std::unique_ptr<QCamera> camera;
  std::unique_ptr<QImageCapture> imageCapture;
};

}  // namespace kavo
