#pragma once

#include <QtQml/qqmlregistration.h>
#include <QJSValue>
#include <QObject>

namespace veyrun {

// Calls a function once control is back in the event loop, as Qt.callLater does, for a handler
// that must let the signal it handles finish first (one that takes down its own sender). A
// method of our own because the QML tools of Qt 6.4 cannot check a call of Qt.callLater.
class Later : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  Q_INVOKABLE void call(QJSValue function);
};

}  // namespace veyrun
