#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>

namespace veyrun {

// Standard base64 text (RFC 4648 alphabet) decoded in one pass of four characters at a
// time. It takes exactly what QByteArray::fromBase64Encoding takes with
// AbortOnBase64DecodingErrors and gives the same bytes: padding is optional, but when
// present it is one or two '=' at the very end of a text whose length is a multiple of
// four; the bits of an incomplete last byte are dropped. Anything else gives none.
[[nodiscard]] std::optional<QByteArray> decodeBase64Text(QByteArrayView text);

}  // namespace veyrun
