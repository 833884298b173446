/*
 * Wraps the raster status word and offers it only as maps, without single-bit getters of its own.
 */
#pragma once

#include "slam/models/SlamStatusCode.h"

namespace veyrun {

// Status code of the raster sensor.
class CodeRaster final : public SlamStatusCode {
 public:
  explicit CodeRaster(quint64 code) : SlamStatusCode(code) {}
  // Declaring the copies suppresses implicit moves, so moving copies.
  CodeRaster(const CodeRaster&) = default;
  CodeRaster& operator=(const CodeRaster&) = default;
  ~CodeRaster() override = default;

  [[nodiscard]] FlagMap toMap() const override;
  [[nodiscard]] TextMap toMapError() const override;
};

}  // namespace veyrun
