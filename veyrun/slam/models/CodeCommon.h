#pragma once

#include "slam/models/SlamStatusCode.h"

namespace veyrun {

// Status code of the scanner-wide state.
class CodeCommon final : public SlamStatusCode {
 public:
  explicit CodeCommon(quint64 code) : SlamStatusCode(code) {}
  CodeCommon(const CodeCommon&) = default;
  CodeCommon& operator=(const CodeCommon&) = default;
  ~CodeCommon() override = default;

  [[nodiscard]] FlagMap toMap() const override;
  [[nodiscard]] TextMap toMapError() const override;

  [[nodiscard]] bool shut() const { return bit(0x10); }
  [[nodiscard]] bool ssdSpaceIsLow() const { return bit(0x100); }
  [[nodiscard]] bool ssdSpaceIsFull() const { return bit(0x200); }
  // The last three bits are states, not faults: no flag and no text.
  // RTK correction data timed out.
  [[nodiscard]] bool rtcmTimeout() const { return bit(0x2000); }
  [[nodiscard]] bool nTripError() const { return bit(0x4000); }
  // Scan data is ready; the work page shortens its start count-down on it.
  [[nodiscard]] bool dataReady() const { return bit(0x8000); }
};

}  // namespace veyrun
