#pragma once

#include <array>
#include <optional>

#include <QString>

#include "slam/models/SlamDeviceType.h"

namespace veyrun {

class SlamDevice;

// The firmware families: packages are published per family, not per scanner. `pellar` is the
// first value; the package tool takes its name mark from it.
enum class SlamFirmwareType { pellar, quillon, tormund, sorvik };

inline constexpr std::array<SlamFirmwareType, 4> allFirmwareTypes{
    SlamFirmwareType::pellar, SlamFirmwareType::quillon, SlamFirmwareType::tormund,
    SlamFirmwareType::sorvik};

// The family's key text: its entry in the firmware store, and with "_firmware" its cloud
// category. Settled with the cloud side; nothing else depends on the words.
[[nodiscard]] QString firmwareKey(SlamFirmwareType type);
// The family of a key text; none for a text that names no family.
[[nodiscard]] std::optional<SlamFirmwareType> firmwareTypeOfKey(const QString& key);
// "SlamFirmwareType." followed by the value's name, for log lines.
[[nodiscard]] QString firmwareTypeText(SlamFirmwareType type);
// The cloud category: the key text followed by "_firmware".
[[nodiscard]] QString firmwareCategory(SlamFirmwareType type);

// The family of a scanner model; pellar and unknown scanners share the first family.
[[nodiscard]] SlamFirmwareType firmwareTypeOf(SlamDeviceType model);
// The scanner model whose controllers ask for the family's release.
[[nodiscard]] SlamDeviceType deviceTypeOf(SlamFirmwareType type);
[[nodiscard]] SlamFirmwareType getSlamFirmwareType(const SlamDevice& device);

// The serial number names the WDN47P edition of the pellar: its code in any case.
[[nodiscard]] bool isWdn47p(const std::optional<QString>& sn);
// The model word of firmware and project texts, whatever the flavour.
[[nodiscard]] QString getSlamDeviceName(SlamDeviceType model, const std::optional<QString>& sn);
[[nodiscard]] QString getSlamDeviceName(const SlamDevice& device);

}  // namespace veyrun
