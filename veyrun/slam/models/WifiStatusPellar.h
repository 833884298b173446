#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include "slam/models/JsonReader.h"

namespace veyrun {

// Wi-Fi state of a first-generation scanner.
struct WifiStatusPellar {
  std::optional<bool> shouldLeadWifi{};
  std::optional<QString> countryCode{};
  std::optional<qint64> wifiMode{};

  // Every key is optional; "isInit" (boolean) and "wifiName" (text) are checked, not kept.
  [[nodiscard]] static RecordResult<WifiStatusPellar> map(const QJsonObject& json);
};

}  // namespace veyrun
