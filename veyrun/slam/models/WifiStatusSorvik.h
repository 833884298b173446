#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include "slam/models/JsonReader.h"

namespace veyrun {

// Wi-Fi state of a second-generation scanner.
struct WifiStatusSorvik {
  std::optional<QString> country{};
  std::optional<qint64> fre{};  // Wi-Fi frequency setting

  [[nodiscard]] static RecordResult<WifiStatusSorvik> fromMap(const QJsonObject& json);
};

}  // namespace veyrun
