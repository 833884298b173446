#pragma once

#include <QString>

#include <tl/expected.hpp>

namespace streamhop {

// A failure crossing a module edge of the relay; the text is what the peer or user reads.
struct Error {
  QString message;
};

template <class T, class E = Error>
using Result = tl::expected<T, E>;

[[nodiscard]] inline tl::unexpected<Error> failure(QString message) {
  return tl::unexpected(Error{std::move(message)});
}

}  // namespace streamhop
