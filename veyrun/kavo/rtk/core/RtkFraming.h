#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include "kavo/rtk/core/Command.h"
#include "kavo/rtk/core/model/Message.h"
#include "utils/Result.h"

namespace kavo {

enum class FramingError { invalidCommand, invalidMessage, shortHeader };

template <class T>
using FramingResult = veyrun::Result<T, FramingError>;

// The pieces of text, each from one "$" or "#" to the next; none without either.
[[nodiscard]] QStringList dataSplit(QStringView text);
// True when the piece's first checksum field ("*" and two hex digits, any case) equals the
// XOR of the characters after its lead character up to that field.
[[nodiscard]] bool checkSumValid(QStringView piece);
// The two lower-case digits of the XOR checksum of all of text.
[[nodiscard]] QString encodeCheckSum(QStringView text);

// The command of a "$" piece: the maker form after "$OV," or an NMEA sentence. Fails for a
// piece with no "," after its lead character.
[[nodiscard]] FramingResult<Command> decodeToCommand(QStringView piece);
// The maker form: the name after "OV" and its fields up to the last "*"; body none when
// only the name is left.
[[nodiscard]] FramingResult<Command> decodeOvCmd(QStringView piece);
// The header of a board log (the part before the first ";"); needs ten fields.
[[nodiscard]] FramingResult<MessageHeader> decodeRtkMessageHeader(QStringView text);
// A board log: its header and the body decoded through the one decoder registry.
[[nodiscard]] FramingResult<Message> decodeToMessage(QStringView piece);

}  // namespace kavo
