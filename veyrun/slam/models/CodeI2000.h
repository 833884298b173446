#pragma once

#include "slam/models/SlamStatusCode.h"

namespace veyrun {

// Status code of the the I2000 inertial unit and its sensors.
class CodeI2000 final : public SlamStatusCode {
 public:
  explicit CodeI2000(quint64 code) : SlamStatusCode(code) {}
  CodeI2000(const CodeI2000&) = default;
  CodeI2000& operator=(const CodeI2000&) = default;
  ~CodeI2000() override = default;

  [[nodiscard]] FlagMap toMap() const override;
  [[nodiscard]] TextMap toMapError() const override;

  [[nodiscard]] bool offline() const { return bit(0x20); }
  [[nodiscard]] bool pressure() const { return bit(0x400); }
  [[nodiscard]] bool magnetic() const { return bit(0x800); }
};

}  // namespace veyrun
