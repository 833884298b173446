#pragma once

#include <QString>

#include "utils/Result.h"

namespace kavo {

enum class ErrorType { timeout, writeError, cancelled };

// Why a receiver command failed.
struct CommandError {
  ErrorType type = ErrorType::timeout;

  [[nodiscard]] static CommandError timeout() { return {ErrorType::timeout}; }
  [[nodiscard]] static CommandError writeError() { return {ErrorType::writeError}; }
  // Its manager went before an answer came.
  [[nodiscard]] static CommandError cancelled() { return {ErrorType::cancelled}; }
  bool operator==(const CommandError&) const = default;
};

template <class T>
using CommandResult = veyrun::Result<T, CommandError>;

// How the receiver acknowledged a command: "ACK" accepts it, "NACK" refuses it. Either way the
// command is complete; screens can tell a refusal apart.
struct AckResult {
  bool accepted = true;
  bool operator==(const AckResult&) const = default;
};

}  // namespace kavo
