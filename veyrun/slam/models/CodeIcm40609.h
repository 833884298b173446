#pragma once

#include "slam/models/SlamStatusCode.h"

namespace veyrun {

// Status code of the the ICM-40609 inertial sensor.
class CodeIcm40609 final : public SlamStatusCode {
 public:
  explicit CodeIcm40609(quint64 code) : SlamStatusCode(code) {}
  CodeIcm40609(const CodeIcm40609&) = default;
  CodeIcm40609& operator=(const CodeIcm40609&) = default;
  ~CodeIcm40609() override = default;

  [[nodiscard]] FlagMap toMap() const override;
  [[nodiscard]] TextMap toMapError() const override;
};

}  // namespace veyrun
