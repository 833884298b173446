#pragma once

#include <QString>

#include "utils/Result.h"

namespace kavo {

enum class EnvironmentCode { cannotCreate };

// The module's data folder: "kavo" under the application-support folder, made with its
// parents on first use and then kept (again only when that folder setting changes).
class Environment {
 public:
  [[nodiscard]] static veyrun::Result<QString, EnvironmentCode> dataDir();
  // "coordinateRes" in the data folder: the points' photo folders.
  [[nodiscard]] static veyrun::Result<QString, EnvironmentCode> pointsResDir();
  // A folder below the data folder, made when missing.
  [[nodiscard]] static veyrun::Result<QString, EnvironmentCode> folder(const QString& relative);
};

}  // namespace kavo
