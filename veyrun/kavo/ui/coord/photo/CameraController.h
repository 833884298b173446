#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

#include "kavo/ui/coord/photo/CameraProvider.h"

namespace kavo {

// The camera page's logic: starts the first camera, reports a failed start as a toast and
// closes the page, and takes a photo per shutter press while the page stays open.
class CameraController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the page that opens the camera")
  Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
  Q_PROPERTY(QString messageBar READ messageBar NOTIFY messageBarChanged)

 public:
  struct Deps {
    CameraProvider& provider;
    // Shows a toast (normal level).
    std::function<void(const QString&)> toast;
    // Where a capture goes: a new file path each time.
    std::function<QString()> capturePath;
  };
  explicit CameraController(Deps deps, QObject* parent = nullptr);

  // Asks for the cameras and starts the first one.
  Q_INVOKABLE void initialise();
  Q_INVOKABLE void setVideoOutput(QObject* videoOutput);
  // The shutter.
  Q_INVOKABLE void takePicture();

  [[nodiscard]] bool ready() const { return provider.isReady(); }
  [[nodiscard]] const QString& messageBar() const { return bar; }
  [[nodiscard]] static QString notReadyText() {
    return QStringLiteral("Error: select a camera first.");
  }

 signals:
  void readyChanged();
  void messageBarChanged();
  // The camera could not start: the page closes.
  void closeRequested();
  // A photo was taken into this file.
  void photoCaptured(const QString& path);

 private:
  void onFailed(const CameraError& error);
  void showInSnackBar();

  CameraProvider& provider;
  std::function<void(const QString&)> toast;
  std::function<QString()> capturePath;
  QString bar;
  bool capturing = false;
};

}  // namespace kavo
