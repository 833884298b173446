#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include "slam/models/JsonReader.h"

namespace veyrun {

// The state of a scanner's scanning service, from the reply to its root path.
struct SdkStatus {
  std::optional<qint64> deviceTemp{};        // "config" → "Status" → "DeviceTemp"
  std::optional<bool> disableSlamAlg{};      // "config" → "Status" → "DisableSlamAlg"
  std::optional<QString> ruleJsonVersion{};  // "config" → "Status" → "RuleJsonVersion"
  std::optional<QString> version{};          // "version"
  QJsonObject data{};                        // the whole reply

  // "config", when present, must be an object holding a "Status" object;
  // "Status" → "IsSlamStart" (boolean) and "algVersion" (text) are checked, not kept.
  [[nodiscard]] static RecordResult<SdkStatus> map(const QJsonObject& json);
};

}  // namespace veyrun
