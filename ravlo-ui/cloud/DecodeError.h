#pragma once

#include <tl/expected.hpp>

namespace ravlo {

enum class DecodeError {
  NullBuffer,
  BadSize,
  NoPoints,
  DracoFailed,
  NoPosition,
};

template <class T>
using DecodeResult = tl::expected<T, DecodeError>;

}  // namespace ravlo
