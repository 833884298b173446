#pragma once

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "utils/Result.h"

namespace veyrun {

enum class RtkSettingsError { notAnObject, badField };

// The NTRIP settings a scanner holds, as its API answers them; every key optional.
struct RtkSettings {
  std::optional<QString> host;
  std::optional<int> port;
  std::optional<QString> username;
  std::optional<QString> password;
  std::optional<QString> mountPoint;

  [[nodiscard]] static Result<RtkSettings, RtkSettingsError> fromJson(const QJsonValue& data);
  [[nodiscard]] QJsonObject toJson() const;
  // For logs and the console: the password never shows.
  [[nodiscard]] QString toString() const;
  bool operator==(const RtkSettings&) const = default;
};

}  // namespace veyrun
