#pragma once

#include "slam/models/SlamStatusCode.h"

namespace veyrun {

// Status code of the lidar.
class CodeLidar final : public SlamStatusCode {
 public:
  // The GPS-signal bit is not settled on the scanner side; 0x40 is the only free bit below
  // ppsError.
  static constexpr quint64 gpsErrorMask = 0x40;

  explicit CodeLidar(quint64 code) : SlamStatusCode(code) {}
  CodeLidar(const CodeLidar&) = default;
  CodeLidar& operator=(const CodeLidar&) = default;
  ~CodeLidar() override = default;

  [[nodiscard]] FlagMap toMap() const override;
  [[nodiscard]] TextMap toMapError() const override;

  [[nodiscard]] bool isSendData() const { return bit(0x80); }
  [[nodiscard]] bool equVoltError() const { return bit(0x1000); }
  [[nodiscard]] bool isUpgrading() const { return bit(0x10000); }
  [[nodiscard]] bool isUpgraded() const { return bit(0x20000); }
  [[nodiscard]] bool ppsError() const { return bit(0x40000); }
};

}  // namespace veyrun
