#pragma once

#include <optional>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>

#include "kavo/ui/coord/photo/CameraProvider.h"

namespace kavo::test {

// Cameras as a test scripts them: a list, a start that succeeds or fails with a code, a live
// view of one still frame, and captures that write a JPEG of that frame or fail.
class FakeCameraProvider final : public CameraProvider {
 public:
  QStringList names{QStringLiteral("front")};
  std::optional<CameraError> startError;
  bool captureFails = false;
  bool started = false;
  int captures = 0;

  // The frame: a sky over a field with a mark, so a screenshot shows it came through.
  static QImage frame() {
    QImage image(640, 480, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 640, 240, QColor(120, 170, 230));
    painter.fillRect(0, 240, 640, 240, QColor(70, 140, 60));
    painter.setBrush(QColor(255, 58, 0));
    painter.drawEllipse(QPoint(320, 260), 24, 24);
    return image;
  }

  QStringList cameras() const override { return names; }
  void start(int) override {
    if (startError) {
      emit failed(*startError);
      return;
    }
    started = true;
    showFrame();
    emit ready();
  }
  bool isReady() const override { return started; }
  void setVideoOutput(QObject* videoOutput) override {
    output = videoOutput;
    if (started) showFrame();
  }
  void capture(const QString& path) override {
    ++captures;
    if (captureFails) {
      emit captureFailed({QStringLiteral("ResourceError"), QStringLiteral("busy")});
      return;
    }
    frame().save(path, "JPG");
    emit captured(path);
  }

 private:
  void showFrame() {
    if (!output) return;
    auto* sink = output->property("videoSink").value<QVideoSink*>();
    if (!sink) return;
    const QImage image = frame().convertToFormat(QImage::Format_ARGB32);
    QVideoFrame video(QVideoFrameFormat(image.size(), QVideoFrameFormat::Format_BGRA8888));
    if (!video.map(QVideoFrame::WriteOnly)) return;
    for (int y = 0; y < image.height(); ++y) {
      memcpy(video.bits(0) + y * video.bytesPerLine(0), image.constScanLine(y),
             size_t(image.width()) * 4);
    }
    video.unmap();
    sink->setVideoFrame(video);
  }

  QPointer<QObject> output;
};

}  // namespace kavo::test
