#pragma once

#include <QString>
#include <QStringView>

namespace veyrun {

// The XOR checksum of receiver sentences ("$GNGSA,...*2F", "$OV,...*0a"): every character
// contributes the low eight bits of its code, so text that is not ASCII still gives a value.

// The checksum of all of `text`, as two lower-case hexadecimal digits.
[[nodiscard]] QString xorChecksum(QStringView text);

// Where the first checksum field (a "*" followed by two hexadecimal digits of either case)
// starts in `text` at or after `from`; -1 when there is none.
[[nodiscard]] qsizetype checksumFieldIndex(QStringView text, qsizetype from = 0);

// True when the first checksum field of `sentence` equals, without regard to case, the
// checksum of the characters after its lead character ("$" or "#") up to that field.
[[nodiscard]] bool hasValidChecksum(QStringView sentence);

}  // namespace veyrun
