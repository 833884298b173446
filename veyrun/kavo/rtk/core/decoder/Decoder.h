#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QString>

#include "kavo/rtk/core/Command.h"
#include "kavo/rtk/core/model/BaseInfo.h"

namespace kavo {

// Builds one record from a body; a failure names what was wrong.
using Builder = std::function<DecodeResult<InfoPtr>(const std::optional<Fields>& body)>;

// A constant map from sentence or reply name to the builder of its record.
class Decoder {
 public:
  explicit Decoder(std::map<QString, Builder> builders) : builders(std::move(builders)) {}
  virtual ~Decoder() = default;

  // Null when this decoder does not handle the name, else the builder's outcome.
  [[nodiscard]] virtual DecodeResult<InfoPtr> decode(const Command& command) const;
  // The builder of the name, or null.
  [[nodiscard]] const Builder* getBuilder(const QString& name) const;

 private:
  std::map<QString, Builder> builders;
};

// The maker's replies.
class OrvelDecoder final : public Decoder {
 public:
  OrvelDecoder();
};

class GSVDecoder final : public Decoder {
 public:
  GSVDecoder();
};

// Every name ending in "GGA" or "GSA", whatever the talker.
class GGADecoder final : public Decoder {
 public:
  GGADecoder();
  [[nodiscard]] DecodeResult<InfoPtr> decode(const Command& command) const override;
};

class GSTDecoder final : public Decoder {
 public:
  GSTDecoder();
};

class SatelliteInfoDecoder final : public Decoder {
 public:
  SatelliteInfoDecoder();
};

}  // namespace kavo
