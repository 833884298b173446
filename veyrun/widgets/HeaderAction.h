#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "widgets/HeaderController.h"

namespace veyrun {

// A header controller made in QML, whose back() its declaring page handles: for a panel a page
// shows over itself and closes on its own.
class HeaderAction : public veyrun::HeaderController {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit HeaderAction(QObject* parent = nullptr) : HeaderController(parent) {}

  void back() override { emit backRequested(); }

 signals:
  void backRequested();
};

}  // namespace veyrun
