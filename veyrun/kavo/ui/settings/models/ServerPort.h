#pragma once

#include <optional>

namespace kavo {

enum class ServerPortValidationError { overRange };

// A caster port of a form: a whole number, valid from 1 to 65535, and whether the operator
// has edited it yet. Immutable; equal when value and edit flag are.
class ServerPort {
 public:
  [[nodiscard]] static ServerPort pure(int value = 0) { return ServerPort(value, true); }
  [[nodiscard]] static ServerPort dirty(int value) { return ServerPort(value, false); }

  [[nodiscard]] int value() const { return port; }
  [[nodiscard]] bool isPure() const { return untouched; }
  [[nodiscard]] std::optional<ServerPortValidationError> error() const {
    if (port < 1 || port > 65535) return ServerPortValidationError::overRange;
    return std::nullopt;
  }
  [[nodiscard]] bool isValid() const { return !error(); }

  bool operator==(const ServerPort&) const = default;

 private:
  ServerPort(int value, bool pure) : port(value), untouched(pure) {}
  int port = 0;
  bool untouched = true;
};

}  // namespace kavo
