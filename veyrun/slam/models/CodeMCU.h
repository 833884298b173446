#pragma once

#include "slam/models/SlamStatusCode.h"

namespace veyrun {

// Status code of the motor control board, power and temperatures.
class CodeMCU final : public SlamStatusCode {
 public:
  explicit CodeMCU(quint64 code) : SlamStatusCode(code) {}
  CodeMCU(const CodeMCU&) = default;
  CodeMCU& operator=(const CodeMCU&) = default;
  ~CodeMCU() override = default;

  [[nodiscard]] FlagMap toMap() const override;
  [[nodiscard]] TextMap toMapError() const override;
};

}  // namespace veyrun
