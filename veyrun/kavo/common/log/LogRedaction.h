#pragma once

#include <QString>
#include <QStringView>

namespace kavo {

// Masks the values of secret-looking keys (any key containing password,
// passwd, pwd, secret or token, in any case) with "***" in the text forms that
// reach the logs: JSON text, also JSON text quoted inside a JSON string
// ("key": "value"), map text (key: value, the whole value even with commas,
// quotes or braces in it, up to the next ", name:", the map's closing brace or
// the line's end) and query text (key=value, up to '&' or a blank). Text
// without such a key and value comes back unchanged. Thread-safe.
[[nodiscard]] QString redactSecrets(const QString& text);
// False when the text holds none of the keys' stems, and redactSecrets() would give it back
// as it is; a quick look for the writers of lines that are nearly all plain.
[[nodiscard]] bool mentionsSecret(QStringView text);

}  // namespace kavo
