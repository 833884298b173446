#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace veyrun {

// The receiver text of a relayed datagram: from the first "$" to before the last carriage
// return; none when there is no "$" before a carriage return above position 0.
[[nodiscard]] std::optional<QByteArray> rtkCut(const QByteArray& bytes);
// ASCII with every byte above 0x7F shown as a replacement character, for the log.
[[nodiscard]] QString lenientAscii(const QByteArray& bytes);
[[nodiscard]] bool isAscii(const QByteArray& bytes);

}  // namespace veyrun
