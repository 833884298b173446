#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace kavo {

// A camera failure: the platform's code ("CameraAccessDenied", ...) and its description.
struct CameraError {
  QString code;
  QString description;
};

// The computer's cameras as the camera page needs them: the list, one camera started at its
// largest resolution with a live view, and still captures to a file. Outcomes come back as
// signals. UI thread only.
class CameraProvider : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  [[nodiscard]] virtual QStringList cameras() const = 0;
  // Starts the camera of that index; `ready` or `failed` follows.
  virtual void start(int index) = 0;
  [[nodiscard]] virtual bool isReady() const = 0;
  // Shows the live view in a QML VideoOutput (its `videoSink`), or nothing.
  virtual void setVideoOutput(QObject* videoOutput) = 0;
  // Captures one still into `path`; `captured` or `captureFailed` follows.
  virtual void capture(const QString& path) = 0;

 signals:
  void ready();
  void failed(const kavo::CameraError& error);
  void captured(const QString& path);
  void captureFailed(const kavo::CameraError& error);
};

}  // namespace kavo
