#pragma once

#include <QtQml/qqmlregistration.h>

#include "widgets/slam/ErrorStateController.h"

namespace veyrun::qml {

// The scanner debug menu's camera-error indicator as a type of module ui.debug: the class is the
// shared controls', whose module does not name it.
struct ErrorStateControllerType {
  Q_GADGET
  QML_FOREIGN(veyrun::ErrorStateController)
  QML_NAMED_ELEMENT(ErrorStateController)
  QML_UNCREATABLE("made by DiagnosticsPages for the scanner debug menu")
};

}  // namespace veyrun::qml
