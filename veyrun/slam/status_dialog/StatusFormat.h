#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

namespace veyrun::work {

// The texts the status views show for the scanner's numbers. Every function is pure; the
// catalogue texts are read in the current language at each call.
namespace StatusFormat {

// "major.minor.patch" of a firmware version number, the patch with two digits: 30015 gives
// "3.0.15"; digits above the ten-thousands' pair are dropped.
[[nodiscard]] QString firmwareVersion(qint64 version);
// The first generation's power type as a code of the catalogue's table: a fraction or none is
// no code (the table's "Other").
[[nodiscard]] std::optional<qint64> powerTypeCode(std::optional<double> code);

// A real number in its shortest round-trip decimal form with at least one decimal ("0.0").
[[nodiscard]] QString realText(double value);
// A number as the scanner sent it: a whole value without decimals, else realText.
[[nodiscard]] QString sentText(double value);
// A row's value text: the empty text for none (the unit too), else the text and the unit.
[[nodiscard]] QString valueText(std::optional<double> value, const QString& unit = {});
[[nodiscard]] QString valueText(std::optional<qint64> value, const QString& unit = {});
[[nodiscard]] QString valueText(const std::optional<QString>& value, const QString& unit = {});
// `value` rounded down to `places` decimals, judged on its shortest decimal text (12.37 at
// one place is 12.3, 0.29 at three places stays 0.29), as a real number.
[[nodiscard]] double floorTo(double value, int places);

// The first generation's temperature rows: " -- " for none or, where the scanner marks a
// failed sensor with 127, for 127; else the number as sent and "℃".
[[nodiscard]] QString pellarTempText(std::optional<double> celsius, bool sentinelIsNone);
// The second generation's temperatures: 127 is "异常", none "--", else the number and "℃".
[[nodiscard]] QString tempTextWithError(std::optional<double> celsius);

// Work time in seconds (fractions dropped) as days, hours and minutes run together. The first
// generation leaves out every part below 1, so under a minute is the empty text; the second
// always writes the minutes ("0 minutes"). None is the empty text in both.
[[nodiscard]] QString workTimeFirstGen(std::optional<double> seconds);
[[nodiscard]] QString workTimeSecondGen(std::optional<double> seconds);

// The motor speeds an operator may enter: 0.5 to 1, or 0.1 to 2.0 on a second-generation
// scanner in the development environment.
enum class SpeedRange { standard, development };
// The entered speed, none when the text is no plain decimal number ("0,7" and "" are not).
[[nodiscard]] std::optional<double> parseSpeed(const QString& text);
// The form's message for the entry, none when it is valid.
[[nodiscard]] std::optional<QString> motorSpeedError(const QString& text, SpeedRange range);

}  // namespace StatusFormat
}  // namespace veyrun::work
