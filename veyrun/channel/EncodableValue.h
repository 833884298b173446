#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace veyrun {

class EncodableValue;
using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<EncodableValue, EncodableValue>;

// One value of the standard codec: none, a boolean, an integer, a double, a
// UTF-8 text, a list or a map. Plain C++ so that plug-ins need no Qt. The
// variant is a member, not a base: the standard's variant comparisons cannot
// recurse into a type that contains itself.
class EncodableValue {
 public:
  using Variant = std::variant<std::monostate, bool, std::int64_t, double, std::string,
                               EncodableList, EncodableMap>;

  EncodableValue() = default;
  EncodableValue(std::monostate) {}
  EncodableValue(bool flag) : value(flag) {}
  EncodableValue(int number) : value(static_cast<std::int64_t>(number)) {}
  EncodableValue(std::int64_t number) : value(number) {}
  EncodableValue(double number) : value(number) {}
  EncodableValue(std::string text) : value(std::move(text)) {}
  // Without it a text literal would become a boolean.
  EncodableValue(const char* text) : value(std::string(text)) {}
  EncodableValue(EncodableList items) : value(std::move(items)) {}
  EncodableValue(EncodableMap entries) : value(std::move(entries)) {}

  [[nodiscard]] bool isNull() const { return std::holds_alternative<std::monostate>(value); }
  template <class T>
  [[nodiscard]] const T* getIf() const {
    return std::get_if<T>(&value);
  }
  template <class T>
  [[nodiscard]] T* getIf() {
    return std::get_if<T>(&value);
  }
  [[nodiscard]] const Variant& variant() const { return value; }

  // Values of different kinds order by kind (in the order of Variant).
  friend bool operator==(const EncodableValue& left, const EncodableValue& right);
  friend bool operator<(const EncodableValue& left, const EncodableValue& right);

 private:
  Variant value;
};

}  // namespace veyrun
