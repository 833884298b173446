#include "ScriptedUser.h"

#include <algorithm>
#include <cstdio>

#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QTest>

namespace veyrun::test {
namespace {

// Children from the one drawn last to the one drawn first: of two at one place, the first
// is the one on top, as a dialog's button is above the page behind it.
QList<QQuickItem*> topmostFirst(const QQuickItem& item) {
  QList<QQuickItem*> children = item.childItems();
  std::stable_sort(children.begin(), children.end(),
                   [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
  std::reverse(children.begin(), children.end());
  return children;
}

}  // namespace

ScriptedUser::ScriptedUser(const QString& script)
    // Qt hands the plug-in's text over as Latin-1; the bytes are the command line's UTF-8.
    : steps(QString::fromUtf8(script.toLatin1()).split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
  timer.setInterval(100);
  connect(&timer, &QTimer::timeout, this, &ScriptedUser::poll);
  timer.start();
}

void ScriptedUser::poll() {
  if (steps.isEmpty()) {
    timer.stop();
    return;
  }
  if (!tryStep(steps.first())) return;
  std::fprintf(stderr, "scripted user: done %s\n", qPrintable(steps.first()));
  steps.removeFirst();
}

bool ScriptedUser::tryStep(const QString& step) {
  if (step == QLatin1String("close")) return closeMainWindow();
  if (step.startsWith(QLatin1String("click="))) return click(step.mid(6));
  if (step.startsWith(QLatin1String("tap="))) return tap(step.mid(4));
  if (step.startsWith(QLatin1String("type="))) {
    const QString rest = step.mid(5);
    const qsizetype split = rest.indexOf(QLatin1Char('='));
    return split > 0 && type(rest.left(split), rest.mid(split + 1));
  }
  if (step.startsWith(QLatin1String("see="))) return isShown(step.mid(4));
  if (step.startsWith(QLatin1String("wait="))) return QFileInfo::exists(step.mid(5));
  if (step.startsWith(QLatin1String("texts="))) return writeTexts(step.mid(6));
  std::fprintf(stderr, "scripted user: unknown step %s\n", qPrintable(step));
  return true;
}

bool ScriptedUser::click(const QString& text) {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    auto* quick = qobject_cast<QQuickWindow*>(window);
    if (!quick || !quick->isVisible()) continue;
    QQuickItem* target = findShown(quick->contentItem(), text);
    if (target) return clickItem(quick, target);
  }
  return false;
}

bool ScriptedUser::tap(const QString& objectName) {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    auto* quick = qobject_cast<QQuickWindow*>(window);
    if (!quick || !quick->isVisible()) continue;
    QQuickItem* target = findNamed(quick->contentItem(), objectName);
    if (target) return clickItem(quick, target);
  }
  return false;
}

bool ScriptedUser::type(const QString& objectName, const QString& text) {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    auto* quick = qobject_cast<QQuickWindow*>(window);
    if (!quick || !quick->isVisible()) continue;
    QQuickItem* target = findNamed(quick->contentItem(), objectName);
    if (!target || !clickItem(quick, target)) continue;
    // Key by key into the field the click focused, as a keyboard types.
    for (const QChar c : text) QTest::keyClick(quick, c.toLatin1());
    return true;
  }
  return false;
}

bool ScriptedUser::clickItem(QQuickWindow* window, QQuickItem* target) {
  const QPointF middle = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
  // A person's click goes to whatever is on top: a barrier still fading out, or a row not yet
  // laid out, would take it. Wait until the target itself would receive it.
  QQuickItem* hit = topAt(window->contentItem(), middle);
  if (!hit || (hit != target && !target->isAncestorOf(hit) && !hit->isAncestorOf(target))) {
    return false;
  }
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, middle.toPoint());
  return true;
}

bool ScriptedUser::isShown(const QString& text) {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    auto* quick = qobject_cast<QQuickWindow*>(window);
    if (quick && quick->isVisible() && findShown(quick->contentItem(), text)) return true;
  }
  return false;
}

bool ScriptedUser::writeTexts(const QString& path) {
  QStringList texts;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    auto* quick = qobject_cast<QQuickWindow*>(window);
    if (quick && quick->isVisible()) collectShown(quick->contentItem(), texts);
  }
  // Whole or not at all: the test reads the file as soon as it exists.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(texts.join(QLatin1Char('\n')).toUtf8() + '\n');
  return file.commit();
}

void ScriptedUser::collectShown(const QQuickItem* root, QStringList& texts) {
  if (!root || !root->isVisible() || root->opacity() <= 0) return;
  const QString text = root->property("text").toString();
  if (!text.isEmpty() && root->width() > 0 && root->height() > 0)
    texts.append(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
  for (const QQuickItem* child : root->childItems()) collectShown(child, texts);
}

bool ScriptedUser::closeMainWindow() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    auto* quick = qobject_cast<QQuickWindow*>(window);
    if (!quick || !quick->isVisible()) continue;
    // Through the platform window, as the window manager's close button does.
    quick->close();
    return true;
  }
  return false;
}

QQuickItem* ScriptedUser::topAt(QQuickItem* item, QPointF scenePoint) {
  if (!item || !item->isVisible() || !item->isEnabled()) return nullptr;
  const bool inside = item->contains(item->mapFromScene(scenePoint));
  if (inside || !item->clip()) {
    for (QQuickItem* child : topmostFirst(*item)) {
      if (QQuickItem* found = topAt(child, scenePoint)) return found;
    }
  }
  return inside && (item->acceptedMouseButtons() & Qt::LeftButton) ? item : nullptr;
}

QQuickItem* ScriptedUser::findShown(QQuickItem* root, const QString& text) {
  if (!root || !root->isVisible() || !root->isEnabled() || root->opacity() <= 0) return nullptr;
  for (QQuickItem* child : topmostFirst(*root)) {
    if (QQuickItem* found = findShown(child, text)) return found;
  }
  if (root->property("text").toString() == text && root->width() > 0 && root->height() > 0) {
    return root;
  }
  return nullptr;
}

QQuickItem* ScriptedUser::findNamed(QQuickItem* root, const QString& objectName) {
  if (!root || !root->isVisible() || !root->isEnabled() || root->opacity() <= 0) return nullptr;
  if (root->objectName() == objectName && root->width() > 0 && root->height() > 0) return root;
  for (QQuickItem* child : topmostFirst(*root)) {
    if (QQuickItem* found = findNamed(child, objectName)) return found;
  }
  return nullptr;
}

}  // namespace veyrun::test
