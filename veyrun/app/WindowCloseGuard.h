#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

namespace veyrun {

// Close protection of the main window: a close request never closes the
// window; it is reported, and the app decides (the exit question).
class WindowCloseGuard : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString exitQuestion READ exitQuestion CONSTANT)
  Q_PROPERTY(QString confirmText READ confirmText CONSTANT)
  Q_PROPERTY(QString cancelText READ cancelText CONSTANT)

 public:
  explicit WindowCloseGuard(QObject* parent = nullptr);

  // Protects the window from now on; call before it is shown.
  void attach(QQuickWindow* window);
  // Shows the window and gives it the keyboard focus.
  void showWhenReady();

  [[nodiscard]] QString exitQuestion() const;
  [[nodiscard]] QString confirmText() const;
  [[nodiscard]] QString cancelText() const;
  // The user confirmed: listeners clean up, then the process ends with code 0.
  Q_INVOKABLE void confirmExit();

 Q_SIGNALS:
  void closeRequested();
  void aboutToExit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QQuickWindow> window;
};

}  // namespace veyrun
