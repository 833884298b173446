#pragma once

#include <optional>

#include <QString>

#include "kavo/rtk/core/Command.h"
#include "kavo/rtk/core/model/BaseInfo.h"

namespace kavo::fieldparse {

// A plain decimal integer: an optional "-" and digits only, within int.
[[nodiscard]] std::optional<int> plainInt(const std::optional<QString>& text);
// A real number in the C locale; none for an empty or absent field.
[[nodiscard]] std::optional<double> real(const std::optional<QString>& text);
[[nodiscard]] bool containsDigit(const std::optional<QString>& text);
// Digits, ".", digits somewhere in the field.
[[nodiscard]] bool containsDecimal(const std::optional<QString>& text);
// The field's text, or an empty text when absent.
[[nodiscard]] QString textOr(const Fields& fields, qsizetype index, const QString& absent = {});
// Fails unless the body exists and has at least count fields.
[[nodiscard]] veyrun::Result<const Fields*, DecodeError> need(const std::optional<Fields>& body,
                                                              qsizetype count, QStringView what);
// "name: value" pieces of a record's text form.
[[nodiscard]] QString show(const std::optional<QString>& text);
[[nodiscard]] QString show(const std::optional<double>& value);
[[nodiscard]] QString show(const std::optional<int>& value);

}  // namespace kavo::fieldparse
