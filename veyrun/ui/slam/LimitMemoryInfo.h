#pragma once

#include <optional>

#include <QString>

namespace veyrun {

// Memory figures in megabytes: what the app uses, what the system has free and in total.
struct LimitMemoryInfo {
  double usedByApp = 0.0;
  double free = 0.0;
  double total = 0.0;

  [[nodiscard]] LimitMemoryInfo copyWith(std::optional<double> usedByApp,
                                         std::optional<double> free,
                                         std::optional<double> total) const;
  // The system's used share in percent, two decimals at most; 0 while the total is unknown.
  [[nodiscard]] double useRate() const;
  // The app's share of the total in percent, two decimals at most; 0 while it is unknown.
  [[nodiscard]] double appRate() const;

  // The dashboard's rows: "123.46MB, 12.35%", "6000.00MB, 75.0%" and "8000.00MB".
  [[nodiscard]] QString appText() const;
  [[nodiscard]] QString usedText() const;
  [[nodiscard]] QString totalText() const;

  bool operator==(const LimitMemoryInfo&) const = default;
};

}  // namespace veyrun
