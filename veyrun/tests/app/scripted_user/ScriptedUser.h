#pragma once

#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QTimer>

class QQuickItem;
class QQuickWindow;

namespace veyrun::test {

// Plays a user at the app's windows, the way a person with a mouse would: waits for a visible,
// enabled item showing a text and clicks its middle, or asks the window manager's way to close
// the main window. Steps run in order, one at a time; each waits until it can be done. Lives in
// the app's process as a Qt input plug-in, so the app under test is the unchanged program.
class ScriptedUser : public QObject {
 public:
  // `script`: steps joined by "+": "click=<text>", "tap=<objectName>" (a click on an item
  // without a text), "type=<objectName>=<text>" (a click into a field, then the text's keys),
  // "see=<text>" (waits until it is shown), "wait=<path>" (waits until the
  // test has made that file), "texts=<path>" (writes every text shown now into that file, one
  // a line) or "close".
  explicit ScriptedUser(const QString& script);

 private:
  void poll();
  bool tryStep(const QString& step);
  static bool click(const QString& text);
  static bool clickItem(QQuickWindow* window, QQuickItem* target);
  static bool tap(const QString& objectName);
  static bool type(const QString& objectName, const QString& text);
  static bool isShown(const QString& text);
  static bool writeTexts(const QString& path);
  static void collectShown(const QQuickItem* root, QStringList& texts);
  static bool closeMainWindow();
  static QQuickItem* findShown(QQuickItem* root, const QString& text);
  static QQuickItem* findNamed(QQuickItem* root, const QString& objectName);
  // The item that takes a left click at the point, as Qt Quick delivers it.
  static QQuickItem* topAt(QQuickItem* item, QPointF scenePoint);

  QStringList steps;
  QTimer timer;
};

}  // namespace veyrun::test
