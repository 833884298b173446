/*
 * Wraps the camera status word: the base class takes the code, and the overrides and getters
 * interpret it.
 */
#pragma once

#include "slam/models/SlamStatusCode.h"

namespace veyrun {

// Status code of the optical and colour cameras.
class CodeCamera final : public SlamStatusCode {
 public:
  explicit CodeCamera(quint64 code) : SlamStatusCode(code) {}
  CodeCamera(const CodeCamera&) = default;
  CodeCamera& operator=(const CodeCamera&) = default;
  ~CodeCamera() override = default;

  [[nodiscard]] FlagMap toMap() const override;
  [[nodiscard]] TextMap toMapError() const override;

  // These masks repeat rows of cameraFlags, so a bit that moves must be changed in both places.
  [[nodiscard]] bool colorCamYuvShare() const { return bit(0x80000); }
  [[nodiscard]] bool colorCamSnap() const { return bit(0x100000); }
  [[nodiscard]] bool colorCamContinues() const { return bit(0x200000); }
};

}  // namespace veyrun
