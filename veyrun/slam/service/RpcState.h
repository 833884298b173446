#pragma once

#include <optional>

#include <QString>

#include "slam/service/RpcCode.h"

namespace veyrun {

// A request's state code and message.
struct RpcState {
  RpcCode code;
  std::optional<QString> message;

  [[nodiscard]] static RpcState error(std::optional<QString> message) {
    return {RpcCode::error(), std::move(message)};
  }
  // "RpcError{code: 1, message: ...}"; "null" for an absent message.
  [[nodiscard]] QString toString() const;

  bool operator==(const RpcState&) const = default;
};

}  // namespace veyrun
