#pragma once

#include <QString>

namespace veyrun {

// The state code of a scanner request. Besides the three constants, an answer
// with an unexpected status from 202 to 299 carries that status as its value.
struct RpcCode {
  int value = 0;

  [[nodiscard]] static constexpr RpcCode success() { return {0}; }
  [[nodiscard]] static constexpr RpcCode error() { return {1}; }
  // Made by callers that gave up waiting, never by the client.
  [[nodiscard]] static constexpr RpcCode timeout() { return {4}; }

  [[nodiscard]] QString toString() const { return QString::number(value); }
  bool operator==(const RpcCode&) const = default;
};

}  // namespace veyrun
