#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include "widgets/EngineProvided.h"

namespace veyrun {

// Close protection of the main window: a close request never closes the
// window; it is reported, and the app decides (the exit question).
class WindowCloseGuard : public QObject, public EngineProvided<WindowCloseGuard> {
  Q_OBJECT
  Q_PROPERTY(QString exitQuestion READ exitQuestion CONSTANT)
  Q_PROPERTY(QString confirmText READ confirmText CONSTANT)
  Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
  // A page asks the exit question itself; the window's own question stays unused.
  Q_PROPERTY(bool questionTaken READ questionTaken NOTIFY questionTakenChanged)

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
  // The app is told to end (a termination signal): as the confirmed question ends it, without
  // asking. The page that asks the question ends it its own way (`exitDemanded`).
  void exitWithoutAsking();
  // `owner` asks the exit question while it lives.
  void takeQuestion(QObject* owner);
  [[nodiscard]] bool questionTaken() const { return questionOwner != nullptr; }

 Q_SIGNALS:
  void closeRequested();
  void aboutToExit();
  // The question's owner ends the app as its own "Confirm" does.
  void exitDemanded();
  void questionTakenChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QQuickWindow> window;
  QPointer<QObject> questionOwner;
};

}  // namespace veyrun
