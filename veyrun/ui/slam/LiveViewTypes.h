#pragma once

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "ui/slam/RenderModeButtonController.h"
#include "ui/slam/SlamViewControlPanelController.h"

// The view panel's and the colour-mode drop-down's controllers sit in the live-data library,
// which the desktop console shares; the work screens' module names them for its QML.
namespace veyrun::qml {

struct SlamViewControlPanelControllerForeign {
  Q_GADGET
  QML_FOREIGN(veyrun::SlamViewControlPanelController)
  QML_NAMED_ELEMENT(SlamViewControlPanelController)
  QML_UNCREATABLE("the work page and the desktop console make it")
};

struct RenderModeButtonControllerForeign {
  Q_GADGET
  QML_FOREIGN(veyrun::RenderModeButtonController)
  QML_NAMED_ELEMENT(RenderModeButtonController)
  QML_UNCREATABLE("the work page and the desktop console make it")
};

}  // namespace veyrun::qml
