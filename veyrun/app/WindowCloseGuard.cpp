/*
 * Turns the window's close event into a signal and holds the ways out of the app. attach() must
 * come first, since the filter and showWhenReady() work on the window it stores.
 * exitWithoutAsking() goes on to confirmExit() unless an object holds the question; then it only
 * emits exitDemanded().
 */
#include "app/WindowCloseGuard.h"

#include <QCoreApplication>
#include <QEvent>

#include "app/Messages.h"
#include "flavors/Flavor.h"

namespace veyrun {

WindowCloseGuard::WindowCloseGuard(QObject* parent) : QObject(parent) {}

void WindowCloseGuard::attach(QQuickWindow* target) {
  window = target;
  target->installEventFilter(this);
}

bool WindowCloseGuard::eventFilter(QObject* watched, QEvent* event) {
  // The type first: a window being torn down still sends events, and reading the pointer
  // then would treat a QWindow as the QQuickWindow it no longer is.
  if (event->type() == QEvent::Close && watched == window) {
    // ignore() tells the sender that the close was refused, and returning true keeps the event
    // from the window itself.
    event->ignore();
    Q_EMIT closeRequested();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void WindowCloseGuard::showWhenReady() {
  if (!window) return;
  window->show();
  window->requestActivate();
}

QString WindowCloseGuard::exitQuestion() const {
  return QStringLiteral("Exit %1?").arg(F::isSet() ? F::title() : F::titleOf(Flavor::VEYRUN));
}

QString WindowCloseGuard::confirmText() const {
  return Messages::text(QStringLiteral("confirm"), QStringLiteral("Confirm"));
}

QString WindowCloseGuard::cancelText() const {
  return Messages::text(QStringLiteral("cancel"), QStringLiteral("Cancel"));
}

void WindowCloseGuard::takeQuestion(QObject* owner) {
  // Without this, the former owner's later destruction would signal a change though the new owner
  // still holds the question.
  if (questionOwner) disconnect(questionOwner, &QObject::destroyed, this, nullptr);
  questionOwner = owner;
  if (owner) {
    // The QPointer is already null when destroyed() is emitted, so listeners read questionTaken as
    // false.
    connect(owner, &QObject::destroyed, this, [this] { Q_EMIT questionTakenChanged(); });
  }
  Q_EMIT questionTakenChanged();
}

void WindowCloseGuard::exitWithoutAsking() {
  if (questionOwner) {
    Q_EMIT exitDemanded();
    return;
  }
  confirmExit();
}

void WindowCloseGuard::confirmExit() {
  Q_EMIT aboutToExit();
  QCoreApplication::exit(0);
}

}  // namespace veyrun
