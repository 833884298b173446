#pragma once

#include <cstdint>

#include <QByteArray>
#include <QtEndian>

namespace veyrun::testing {

// One frame of the relay's stream: magic, big-endian type and length, payload, trailer.
inline QByteArray relayFrame(std::uint32_t type, const QByteArray& payload,
                             std::uint32_t trailer = 0) {
  QByteArray frame("\xFF\x70\xC4\x25", 4);
  char word[4];
  qToBigEndian<quint32>(type, word);
  frame.append(word, 4);
  qToBigEndian<quint32>(static_cast<quint32>(payload.size()), word);
  frame.append(word, 4);
  frame.append(payload);
  qToBigEndian<quint32>(trailer, word);
  frame.append(word, 4);
  return frame;
}

}  // namespace veyrun::testing
