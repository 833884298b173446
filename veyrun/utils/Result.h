#pragma once

#include <QString>

#include <tl/expected.hpp>

namespace veyrun {

// A failure at a module edge: the module's own code plus a detail for the log.
template <class Code>
struct Error {
  Code code;
  QString detail;
};

template <class T, class Code>
using Result = tl::expected<T, Error<Code>>;

template <class Code>
[[nodiscard]] tl::unexpected<Error<Code>> failure(Code code, QString detail = {}) {
  return tl::unexpected(Error<Code>{code, std::move(detail)});
}

}  // namespace veyrun
