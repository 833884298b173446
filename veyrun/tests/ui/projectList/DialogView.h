/*
 * Loads one QML file into an 800 by 600 window and lets a test read and drive its items by
 * objectName. Call show first, because item, text and tap all search down from the root item it
 * loads. Taps and keys go to the window rather than straight to an item, so Qt delivers them as
 * real input and whichever item lies on top receives them.
 */
#pragma once

#include <vector>

#include <QDir>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "generated/l10n/MessageSeam.h"
#include "widgets/UiDimens.h"

namespace veyrun::test {

// One progress dialog's QML in an offscreen window, bound to its controller under `name`;
// taps, keys and screenshots as a person would make them.
class DialogView {
 public:
  ~DialogView() { view.setSource({}); }  // the view goes before the controller it binds to

  // A failed ASSERT ends show alone, and the calling test runs on unless it checks for the failure
  // itself.
  void show(const QString& file, const QString& name, QObject* controller) {
    l10n::installMessageSeam({}, {});
    dimens.setWindowSize(800, 600);
    UiDimens::provide(*view.rootContext()->engine(), dimens);
    // Set before setSource, so the bindings find the controller when they are first evaluated.
    view.rootContext()->setContextProperty(name, controller);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(800, 600);
    view.setSource(QUrl::fromLocalFile(
        QDir(QString::fromUtf8(VEYRUN_PROJECT_LIST_TEST_QML_DIR)).filePath(file)));
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
  void unbind(const QString& name) { view.rootContext()->setContextProperty(name, nullptr); }

  [[nodiscard]] QQuickItem* item(const QString& name) const {
    return find(view.rootObject(), name);
  }
  // A missing item reads as an empty string, just like an item with an empty text.
  [[nodiscard]] QString text(const QString& name) const {
    QQuickItem* found = item(name);
    return found ? found->property("text").toString() : QString();
  }
  void tap(const QString& name) {
    QQuickItem* target = item(name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    // The centre is mapped from item to window coordinates: a 40 by 20 item at (100, 50) is
    // clicked at (120, 60).
    tapAt(target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
  }
  void tapAt(QPoint point) { QTest::mouseClick(&view, Qt::LeftButton, {}, point); }
  void key(Qt::Key key) { QTest::keyClick(&view, key); }
  void screenshot(const QString& state) {
    const QString folder = QString::fromUtf8(VEYRUN_TEST_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(view.grabWindow().save(QDir(folder).filePath(state + ".png")))
        << state.toStdString();
  }

 private:
  // Depth first over the visual children; where two items share a name, the first one met wins.
  static QQuickItem* find(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems()) {
      if (QQuickItem* found = find(child, name)) return found;
    }
    return nullptr;
  }

  // Declared before view, so it is destroyed after the engine it was provided to.
  UiDimens dimens;
  QQuickView view;
};

}  // namespace veyrun::test
