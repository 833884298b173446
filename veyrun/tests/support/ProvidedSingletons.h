#pragma once

#include <QtQml/qqml.h>
#include <QJSEngine>
#include <QJSValue>
#include <QQmlEngine>

namespace veyrun::test {

// Lets a test hand one engine the objects of a new world: the engine makes each singleton
// once, so the ones it holds go first. Qt 6.4 clears every singleton, also two it cannot make
// again: the `Qt` object and the test runner's root object, which are kept out of the
// clearing (they stay C++'s, to the end of the process).
inline void clearSingletonsForNewWorld(QQmlEngine& engine) {
  if (QObject* qt = engine.globalObject().property(QStringLiteral("Qt")).toQObject()) {
    QJSEngine::setObjectOwnership(qt, QJSEngine::CppOwnership);
  }
  const int rootId = qmlTypeId("QtTest", 1, 0, "QTestRootObject");
  if (QObject* root = rootId < 0 ? nullptr : engine.singletonInstance<QObject*>(rootId)) {
    QJSEngine::setObjectOwnership(root, QJSEngine::CppOwnership);
  }
  engine.clearSingletons();
}

}  // namespace veyrun::test
