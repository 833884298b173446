#pragma once

#include <QString>

#include "utils/Result.h"

namespace veyrun {

enum class PathValueError { invalid };

// Checks for texts that scanner paths carry unencoded: a value that passes
// cannot change the shape of the request target.
class PathValue {
 public:
  // An IANA-style zone name: [A-Za-z0-9_+/-]{1,64}.
  [[nodiscard]] static Result<QString, PathValueError> timezone(const QString& zone);
  // Two ASCII letters.
  [[nodiscard]] static Result<QString, PathValueError> countryCode(const QString& code);
  // A finite number in its shortest C-locale form.
  [[nodiscard]] static Result<QString, PathValueError> number(double value);
};

}  // namespace veyrun
