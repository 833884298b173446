#pragma once

#include <algorithm>
#include <functional>
#include <optional>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "support/TestTimeout.h"

namespace veyrun::test {

// The suite's bounded waits for Qt Quick tests: `shortWait` and `longWait` (milliseconds) for
// tryCompare, tryVerify and SignalSpy.wait, on the same time factor as the C++ tests.
inline void exposeWaits(QQmlEngine* engine) {
  engine->rootContext()->setContextProperty(QStringLiteral("shortWait"),
                                            static_cast<int>(shortWait.count()));
  engine->rootContext()->setContextProperty(QStringLiteral("longWait"),
                                            static_cast<int>(longWait.count()));
}

// The first item named `name` at or below `from`, depth first; null if none is.
inline QQuickItem* findNamed(QQuickItem* from, const QString& name) {
  if (from == nullptr) return nullptr;
  if (from->objectName() == name) return from;
  for (QQuickItem* child : from->childItems()) {
    if (QQuickItem* found = findNamed(child, name)) return found;
  }
  return nullptr;
}

// Lets the window draw one more frame: what is shown then has been polished and laid out.
inline bool nextFrame(QQuickWindow& window) {
  bool drawn = false;
  const auto connection =
      QObject::connect(&window, &QQuickWindow::frameSwapped, [&drawn] { drawn = true; });
  window.update();
  const bool done = waitUntil([&drawn] { return drawn; });
  QObject::disconnect(connection);
  return done;
}

// A popup shown but not yet open is still sliding and fading in.
inline bool popupEntering(const QQuickWindow& window) {
  const auto objects = window.contentItem()->findChildren<QObject*>();
  return std::any_of(objects.begin(), objects.end(), [](const QObject* object) {
    return object->inherits("QQuickPopup") && object->property("visible").toBool() &&
           !object->property("opened").toBool();
  });
}

// A stack view in transition above the item takes no taps.
inline bool inTransition(const QQuickItem& item) {
  for (const QQuickItem* above = &item; above != nullptr; above = above->parentItem()) {
    if (above->property("busy").toBool()) return true;
  }
  return false;
}

// Taps the middle of the item `find` gives once it is at rest: drawn in two frames at the same
// place, no page transition around it and no popup entering. Under load two frames can come
// within one step of an animation, so the transitions are asked, not only the place.
inline bool tapAtRest(QQuickWindow& window, const std::function<QQuickItem*()>& find,
                      std::chrono::milliseconds bound = longWait) {
  QPointF last(-1, -1);
  QPointF centre;
  // The wait asks once more at its end; a place found at rest stays the answer.
  bool rested = false;
  waitUntil(
      [&] {
        if (rested) return true;
        nextFrame(window);
        QQuickItem* target = find();
        if (target == nullptr || !target->isVisible() || inTransition(*target) ||
            popupEntering(window)) {
          return false;
        }
        centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        rested = centre == last;
        last = centre;
        return rested;
      },
      bound);
  if (rested) QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
  return rested;
}

// The first mouse area at or below `from`, depth first; null if none is.
inline QQuickItem* firstMouseArea(QQuickItem* from) {
  if (from == nullptr) return nullptr;
  if (from->metaObject()->indexOfSignal("pressAndHold(QQuickMouseEvent*)") >= 0) return from;
  for (QQuickItem* child : from->childItems()) {
    if (QQuickItem* found = firstMouseArea(child)) return found;
  }
  return nullptr;
}

// Presses `target` (its middle, or the point `inTarget` of it) until the mouse area at or below
// it reports the hold, then releases. Not a fixed wait: on a loaded machine one can end before
// the area's hold timer ran, and the release then counts as a click. False when there is no
// area or no hold came.
inline bool longPress(QQuickWindow& window, QQuickItem& target,
                      std::optional<QPointF> inTarget = std::nullopt) {
  QQuickItem* area = firstMouseArea(&target);
  if (area == nullptr) return false;
  QSignalSpy held(area, SIGNAL(pressAndHold(QQuickMouseEvent*)));
  if (!held.isValid()) return false;
  const QPoint at =
      target.mapToScene(inTarget.value_or(QPointF(target.width() / 2, target.height() / 2)))
          .toPoint();
  QTest::mousePress(&window, Qt::LeftButton, {}, at);
  const bool done = waitUntil([&held] { return !held.isEmpty(); });
  QTest::mouseRelease(&window, Qt::LeftButton, {}, at);
  return done;
}

}  // namespace veyrun::test
