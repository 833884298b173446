#pragma once

#include <optional>

#include <QList>
#include <QString>

namespace kavo {

// The fields of a command, reply or sentence in order; an absent field is written empty.
using Fields = QList<std::optional<QString>>;

// One command, reply or sentence of the receiver's text protocol.
struct Command {
  // The NMEA address without "$" ("GPGGA"), or the word after "$OV," ("APNGET").
  QString name;
  // None for a bare command ("$OV,APNGET*3c"); an empty list writes one trailing ",".
  std::optional<Fields> body;

  bool operator==(const Command&) const = default;
};

// The wire text of the command: "$OV," (unless orvelCmd is false), the name, the fields and
// "*" with the two lower-case checksum digits. Nothing follows the checksum.
[[nodiscard]] QString toRtkCmd(const Command& command, bool orvelCmd = true);

// True for an acknowledgement: the first field is "ACK" or "NACK".
[[nodiscard]] bool isAck(const Command& command);

// The field at index, or none when the list is shorter or the field is absent.
[[nodiscard]] std::optional<QString> fieldAt(const Fields& fields, qsizetype index);

// Fields from plain texts, all present.
[[nodiscard]] Fields fieldsOf(const QStringList& texts);

}  // namespace kavo
