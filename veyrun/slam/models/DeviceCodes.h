#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "slam/models/JsonReader.h"

namespace veyrun {

// Hardware identifiers of a first-generation scanner.
struct DeviceCodes {
  QStringList mcuIds{};  // "id40501", "id40502", "id40503"
  std::optional<QString> rv1126Id{};
  QStringList lidarIds{};  // "idLidar01", "idLidar02"

  // The five list texts are required; "idRv1126" is a text or absent.
  [[nodiscard]] static RecordResult<DeviceCodes> map(const QJsonObject& json);
};

}  // namespace veyrun
