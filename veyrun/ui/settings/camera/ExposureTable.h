#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace veyrun {

// The anti-flicker codes of both camera generations and their texts.

// "Off" for 0 and 255, "50Hz" for 1, "60Hz" for 2, an empty text for any other code.
[[nodiscard]] QString getExposureValue(qint64 code);
// The picker's choices; a choice's position is the code written to the scanner.
[[nodiscard]] QStringList tempList();
// The code of a picked text: its position in tempList, none for a text that is not there
// (a stored code without text leaves nothing selected, and nothing is written then).
[[nodiscard]] std::optional<int> exposureCodeOf(const QString& text);

}  // namespace veyrun
