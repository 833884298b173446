#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlEngine>

#include "ui/slam/StaticPointCountDownController.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

// How a static count-down panel gets a controller of its own for each showing: `create` makes
// one that has counted nothing yet and is already running; the panel closes it when it goes.
// The timers outlive it and every controller it made.
class StaticCountDownSource : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the work page makes it")

 public:
  explicit StaticCountDownSource(TimerSource& timers, QObject* parent = nullptr)
      : QObject(parent), timers(timers) {}

  // Owned by the caller (QML takes it); its `finished` signal is the panel's exit.
  Q_INVOKABLE veyrun::StaticPointCountDownController* create() {
    auto* made = new StaticPointCountDownController(timers, {});
    // The panel's engine owns it from here and deletes it once the panel lets go.
    QQmlEngine::setObjectOwnership(made, QQmlEngine::JavaScriptOwnership);
    made->onInit();
    made->onReady();
    return made;
  }

 private:
  TimerSource& timers;
};

}  // namespace veyrun
