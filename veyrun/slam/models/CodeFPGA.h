/*
 * Gives the logic board's status word named access, as whole maps or through three single-bit
 * getters.
 */
#pragma once

#include "slam/models/SlamStatusCode.h"

namespace veyrun {

// Status code of the logic board, time signals and raster.
class CodeFPGA final : public SlamStatusCode {
 public:
  explicit CodeFPGA(quint64 code) : SlamStatusCode(code) {}
  CodeFPGA(const CodeFPGA&) = default;
  CodeFPGA& operator=(const CodeFPGA&) = default;
  ~CodeFPGA() override = default;

  [[nodiscard]] FlagMap toMap() const override;
  [[nodiscard]] TextMap toMapError() const override;

  // The getters test the same masks as the timeSync, rtcConfig and rtcError rows of the table;
  // keep them equal.
  [[nodiscard]] bool timeSyncError() const { return bit(0x40); }
  [[nodiscard]] bool rtcConfig() const { return bit(0x400000); }
  [[nodiscard]] bool rtcError() const { return bit(0x800000); }
};

}  // namespace veyrun
