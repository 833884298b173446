/*
 * Wraps the time synchronisation word, readable as maps or bit by bit.
 */
#pragma once

#include "slam/models/SlamStatusCode.h"

namespace veyrun {

// Status code of the time synchronisation.
class CodeTimeSync final : public SlamStatusCode {
 public:
  explicit CodeTimeSync(quint64 code) : SlamStatusCode(code) {}
  CodeTimeSync(const CodeTimeSync&) = default;
  CodeTimeSync& operator=(const CodeTimeSync&) = default;
  ~CodeTimeSync() override = default;

  [[nodiscard]] FlagMap toMap() const override;
  [[nodiscard]] TextMap toMapError() const override;

  // The four getters test the masks of the sync, system, pps and rmc rows, in that order; a moved
  // bit must change in both places.
  [[nodiscard]] bool timeSyncComplete() const { return bit(0x1); }
  [[nodiscard]] bool systemSyncCorrect() const { return bit(0x2); }
  [[nodiscard]] bool timePpsNotUpdate() const { return bit(0x4); }
  [[nodiscard]] bool timeRmcMissing() const { return bit(0x8); }
};

}  // namespace veyrun
