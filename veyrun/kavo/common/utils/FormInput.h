#pragma once

#include <optional>
#include <utility>

#include <QString>

namespace kavo {

// A validated text of a form: its value, whether the operator has edited it yet, and the
// validator's error (none when valid). Immutable; equal when value and edit flag are.
template <class Error, std::optional<Error> (*Validate)(const QString&)>
class FormInput {
 public:
  // A value the operator has not touched yet.
  [[nodiscard]] static FormInput pure(QString value = {}) {
    return FormInput(std::move(value), true);
  }
  [[nodiscard]] static FormInput dirty(QString value) { return FormInput(std::move(value), false); }

  [[nodiscard]] const QString& value() const { return text; }
  [[nodiscard]] bool isPure() const { return untouched; }
  [[nodiscard]] std::optional<Error> error() const { return Validate(text); }
  [[nodiscard]] bool isValid() const { return !error(); }

  bool operator==(const FormInput&) const = default;

 private:
  FormInput(QString value, bool pure) : text(std::move(value)), untouched(pure) {}
  QString text;
  bool untouched = true;
};

}  // namespace kavo
