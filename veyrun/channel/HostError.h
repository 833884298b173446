#pragma once

#include <stdexcept>
#include <string>

#include "channel/EncodableValue.h"

namespace veyrun {

// An error that crosses a channel: code, message and details. Handlers may
// throw it to answer with exactly this error; callers get it as a value.
class HostError : public std::runtime_error {
 public:
  HostError(std::string code, std::string message, EncodableValue details = {})
      : std::runtime_error(code + ": " + message),
        errorCode(std::move(code)),
        errorMessage(std::move(message)),
        errorDetails(std::move(details)) {}

  [[nodiscard]] const std::string& code() const { return errorCode; }
  [[nodiscard]] const std::string& message() const { return errorMessage; }
  [[nodiscard]] const EncodableValue& details() const { return errorDetails; }

  bool operator==(const HostError& other) const {
    return errorCode == other.errorCode && errorMessage == other.errorMessage &&
           errorDetails == other.errorDetails;
  }

 private:
  std::string errorCode;
  std::string errorMessage;
  EncodableValue errorDetails;
};

}  // namespace veyrun
