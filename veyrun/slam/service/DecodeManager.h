#pragma once

#include <memory>
#include <vector>

#include "slam/service/Decoder.h"

namespace veyrun {

// The ordered decoders that scanner sentences are offered to. The app's list is empty.
// UI thread only.
class DecodeManager {
 public:
  DecodeManager() = default;
  DecodeManager(const DecodeManager&) = delete;
  DecodeManager& operator=(const DecodeManager&) = delete;

  // The process's list, made on first use.
  [[nodiscard]] static DecodeManager& instance();

  void add(std::shared_ptr<const Decoder> decoder) { list.push_back(std::move(decoder)); }
  [[nodiscard]] const std::vector<std::shared_ptr<const Decoder>>& decoders() const { return list; }

 private:
  std::vector<std::shared_ptr<const Decoder>> list;
};

}  // namespace veyrun
