#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include "slam/models/JsonReader.h"

namespace veyrun {

// The rotating head of a first-generation scanner.
struct SlamMotorStatus {
  double rotateSpeed = 0;
  std::optional<qint64> state{};

  // "rotateSpeed" is a required number, made real; "state" an integer or absent.
  [[nodiscard]] static RecordResult<SlamMotorStatus> map(const QJsonObject& json);
  [[nodiscard]] QString toString() const;
};

}  // namespace veyrun
