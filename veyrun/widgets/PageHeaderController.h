#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "widgets/BackGuard.h"
#include "widgets/HeaderController.h"

namespace veyrun {

class Navigator;

// The back action of a page header for QML: the guard decides whether a tap
// counts and the navigator closes the route.
class PageHeaderController : public veyrun::HeaderController {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by ControlFactory for its page")

 public:
  PageHeaderController(BackGuard& guard, Navigator& navigator, QObject* parent = nullptr);

  // Asked before the route closes; none closes at once.
  void setOnBackPress(BackGuard::BackPress onBackPress);

  // A tap on the guarded back button of a page header.
  void back() override;
  // A tap on a plain close button: no guard, no callback.
  Q_INVOKABLE void close();

 private:
  BackGuard& guard;
  Navigator& navigator;
  BackGuard::BackPress onBackPress;
};

}  // namespace veyrun
