#pragma once

#include <memory>
#include <typeinfo>

#include <QString>

#include "utils/Result.h"

namespace kavo {

// Why a body could not become its record.
enum class DecodeError {
  missingBody,   // a reply without fields
  tooFewFields,  // fewer fields than the record reads
  notAnInteger,  // a count, quality or number that must be a plain integer
  notAReal,      // a number that must be real
  invalidField,  // a field of the wrong shape (a short operator code)
};

template <class T>
using DecodeResult = veyrun::Result<T, DecodeError>;

// The common base of the receiver records; records are immutable values.
class BaseInfo {
 public:
  virtual ~BaseInfo() = default;
  // The record as the console prints it; secrets show as "***".
  [[nodiscard]] virtual QString toString() const = 0;

 protected:
  // The records compare their own fields; the base has none.
  bool operator==(const BaseInfo&) const { return true; }
};

using InfoPtr = std::shared_ptr<const BaseInfo>;

// The record as T when its runtime type is exactly T, else null.
template <class T>
[[nodiscard]] const T* exactly(const BaseInfo& info) {
  return typeid(info) == typeid(T) ? static_cast<const T*>(&info) : nullptr;
}

}  // namespace kavo
