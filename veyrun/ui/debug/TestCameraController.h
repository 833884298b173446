#pragma once

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>

#include <qcoro/qcorotask.h>
#include "utils/OwnedTask.h"

namespace veyrun {

class PellarController;
class SlamMixin;
class ToastService;

// The camera calls of a first-generation scanner, each logged newest first. Without a
// first-generation current scanner every call runs without one and nothing is sent.
// UI thread only; the mixin and the toasts outlive it.
class TestCameraController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by DiagnosticsPages for the camera test")
  Q_PROPERTY(QStringList logLines READ logLines NOTIFY changed)
  Q_PROPERTY(QString detectLabel READ detectLabel NOTIFY changed)
  Q_PROPERTY(QString cameraLabel READ cameraLabel NOTIFY changed)

 public:
  TestCameraController(SlamMixin& scanner, ToastService& toasts, QObject* parent = nullptr);

  [[nodiscard]] QStringList logLines() const { return state.lines; }
  [[nodiscard]] QString detectLabel() const { return state.detect; }
  [[nodiscard]] QString cameraLabel() const { return state.camera; }

  // The eight buttons, in order: 0 detection state, 1 open detection, 2 close detection,
  // 3 camera state, 4 open camera, 5 close camera, 6 and 7 the close-detection test.
  Q_INVOKABLE void press(int button);

  OwnedTask<bool> getDetectState();
  QCoro::Task<bool> openDetectCamera() { return setDetect(0, QStringLiteral("打开检测相机: ")); }
  QCoro::Task<bool> closeDetectCamera() { return setDetect(1, QStringLiteral("关闭检测相机: ")); }
  OwnedTask<std::optional<bool>> getCameraState();
  QCoro::Task<> openCamera() { return setCamera(true, QStringLiteral("打开相机: ")); }
  QCoro::Task<> closeCamera() { return setCamera(false, QStringLiteral("关闭相机: ")); }
  OwnedTask<> testCloseDetectCamera();

 signals:
  void changed();

 private:
  struct State {
    QStringList lines;
    QString detect = QStringLiteral("获取是否检测相机");
    QString camera = QStringLiteral("获取相机状态");
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  [[nodiscard]] PellarController* pellar() const;
  OwnedTask<bool> setDetect(qint64 withoutCamera, QString logPrefix);
  OwnedTask<> setCamera(bool on, QString logPrefix);
  // Puts the line on top of the log, with the labels of the same outcome.
  void log(const QString& line, State next);
  void log(const QString& line) { log(line, state); }

  SlamMixin& scanner;
  ToastService& toasts;
  State state;
};

}  // namespace veyrun
