#pragma once

#include <QString>

#include "slam/models/SlamDeviceType.h"

namespace veyrun {

// The kind of preview client; its name is part of the client identifier.
enum class MqttClientType { VEYRUN, PELLAR, QUILLON, TORMUND, SORVIK };

// The member's name ("VEYRUN", "PELLAR", ...).
[[nodiscard]] QString mqttClientTypeName(MqttClientType type);
// The publisher kind of a scanner model; models without their own kind publish as PELLAR.
[[nodiscard]] MqttClientType mqttClientTypeFor(SlamDeviceType model);
// The model's name as the preview topics spell it ("pellar", "quillon", ...).
[[nodiscard]] QString slamDeviceTypeName(SlamDeviceType model);

}  // namespace veyrun
