#pragma once

#include <optional>

#include <QString>

#include "kavo/common/utils/FormInput.h"

namespace kavo {

enum class ServerAddressValidationError { empty };

// Only an empty text is refused; blanks are an address here, the trimming is the store's.
[[nodiscard]] inline std::optional<ServerAddressValidationError> validateServerAddress(
    const QString& value) {
  if (value.isEmpty()) return ServerAddressValidationError::empty;
  return std::nullopt;
}

// A caster host of a form.
using ServerAddress = FormInput<ServerAddressValidationError, &validateServerAddress>;

}  // namespace kavo
