#pragma once

#include <QString>
#include <QStringView>

namespace kavo {

// The text with the password field of every maker sentence that carries one ("NTRIP" and
// "APNMES" sent, "NTRIPMES" and "APN" received) shown as "***"; everything else unchanged.
// For log lines and screens only: the wire keeps the real text.
[[nodiscard]] QString redactSentences(QStringView text);

}  // namespace kavo
