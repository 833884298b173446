#pragma once

#include <QtQml/qqmlregistration.h>
#include <QJSValue>
#include <QObject>

namespace veyrun {

// Runs a QML function once control is back in the event loop, as Qt.callLater does: for a
// handler whose work would take away the object still emitting (a list that hides its own
// picker). qmllint cannot check a call of Qt.callLater; this is a typed method. One per
// engine; calls still waiting when the engine goes are dropped. UI thread only.
class DeferredCalls : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Deferred)
  QML_SINGLETON

 public:
  using QObject::QObject;

  // Queues `callback`, which must be callable (anything else is logged and dropped); an
  // exception it throws is logged.
  Q_INVOKABLE void call(const QJSValue& callback);
};

}  // namespace veyrun
