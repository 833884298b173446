#pragma once

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "slam/controllers/SlamDevice.h"

namespace veyrun::qml {

// The scanner a settings page is built for, as the route "/settings" hands it over.
struct SettingsSlamDeviceForeign {
  Q_GADGET
  QML_FOREIGN(veyrun::SlamDevice)
  QML_NAMED_ELEMENT(SlamDevice)
  QML_UNCREATABLE("a scanner of the repository")
};

}  // namespace veyrun::qml
