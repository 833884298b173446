#pragma once

#include <optional>

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include "slam/service/DeviceWiFiHistory.h"
#include "slam/service/DeviceWiFiResult.h"
#include "slam/service/DeviceWiFiStatus.h"

namespace veyrun {

// The texts a scanner's provisioning service answers with, in the forms of a Wi-Fi
// supplicant's command interface. Reading bytes never fails past the UTF-8 check: odd lines
// are skipped or read with default fields.

// The bytes as UTF-8 text, or none when they are not valid UTF-8.
[[nodiscard]] std::optional<QString> decodeStrictUtf8(QByteArrayView bytes);

// Scan results: a header line, then one tab-separated line per network (BSSID, frequency,
// level, flags, SSID). Networks without an SSID are dropped, the first of one SSID stays,
// and the list is ordered by level, strongest first.
[[nodiscard]] QList<DeviceWiFiResult> parseWifiList(QStringView text);

// Saved networks: a header whose "/"-separated names give the number of columns, then one
// tab-separated line per network (number, SSID, ...), in the scanner's order.
[[nodiscard]] QList<DeviceWiFiHistory> parseWifiHistory(QStringView text);

// "key=value" lines; none for an empty text. Lines with more or fewer than one "=" and
// unknown keys are ignored, and a later line overrides an earlier one.
[[nodiscard]] std::optional<DeviceWiFiStatus> parseWifiStatus(QStringView text);

}  // namespace veyrun
