/*
 * Applies a language's reading direction to the app and its Quick windows. follow() sets the
 * application's direction and mirrors the windows that exist now; the event filter on the
 * application mirrors a Quick window when it gets a Show event, reading that same direction back.
 * Both go through mirror(), which needs a QML context to name the attached property.
 */
#include "app/WindowMirroring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

namespace veyrun {
namespace {

// The context of the window or of the first QML item in it: the attached mirroring is named
// through the imports of a QML document.
QQmlContext* documentContext(QQuickWindow& window) {
  if (QQmlContext* own = qmlContext(&window)) return own;
  // The content item is made by the window, not by a QML document, so its children are asked for a
  // context instead.
  for (QQuickItem* child : window.contentItem()->childItems()) {
    if (QQmlContext* context = qmlContext(child)) return context;
  }
  return nullptr;
}

}  // namespace

WindowMirroring::WindowMirroring(QObject* application) : QObject(application) {
  application->installEventFilter(this);
}

Qt::LayoutDirection WindowMirroring::directionOf(const SupportedLocale& locale) {
  // Only the language code counts: "ar" gives right to left, "de" left to right.
  return QLocale(locale.languageCode).textDirection();
}

void WindowMirroring::follow(const SupportedLocale& locale) {
  auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!application) return;
  // One watcher for the run, owned by the application.
  if (!application->findChild<WindowMirroring*>(QString(), Qt::FindDirectChildrenOnly)) {
    new WindowMirroring(application);
  }
  const Qt::LayoutDirection direction = directionOf(locale);
  QGuiApplication::setLayoutDirection(direction);
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (auto* quick = qobject_cast<QQuickWindow*>(window)) {
      mirror(*quick, direction == Qt::RightToLeft);
    }
  }
}

bool WindowMirroring::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    if (auto* quick = qobject_cast<QQuickWindow*>(watched)) {
      mirror(*quick, QGuiApplication::layoutDirection() == Qt::RightToLeft);
    }
  }
  // Returning false lets the Show event go on to its window.
  return false;
}

void WindowMirroring::mirror(QQuickWindow& window, bool mirrored) {
  QQmlContext* context = documentContext(window);
  // A window with no context yet keeps its layout; its next Show event tries again.
  if (!context) return;
  QQuickItem* root = window.contentItem();
  QQmlProperty(root, QStringLiteral("LayoutMirroring.enabled"), context).write(mirrored);
  QQmlProperty(root, QStringLiteral("LayoutMirroring.childrenInherit"), context).write(true);
}

}  // namespace veyrun
