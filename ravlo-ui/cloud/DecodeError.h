/*
 * Gives the decoders one result type: the decoded value or a failure reason.
 */
#pragma once

#include <tl/expected.hpp>

namespace ravlo {

enum class DecodeError {
  NullBuffer,
  BadSize,
  NoPoints,
  DracoFailed,
  NoPosition,
  TooManyPoints,
};

template <class T>
using DecodeResult = tl::expected<T, DecodeError>;

}  // namespace ravlo
