#pragma once

#include <cstdint>
#include <span>

#include <QByteArray>

#include "ScannerEnvelopes.h"
#include "ScannerPayloads.h"

// The payload builders for Qt tests: the same bytes as QByteArray. Header only, so the
// builders' library stays free of Qt.
namespace veyrun::payloads {

[[nodiscard]] inline QByteArray toQByteArray(const Bytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

[[nodiscard]] inline std::span<const std::uint8_t> byteSpan(const QByteArray& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
          static_cast<std::size_t>(bytes.size())};
}

[[nodiscard]] inline QByteArray relayFrame(std::uint32_t type, const QByteArray& payload,
                                           std::uint32_t trailer = 0) {
  return toQByteArray(relayFrame(type, byteSpan(payload), trailer));
}

[[nodiscard]] inline QByteArray markerEnvelope(const QByteArray& payload) {
  return toQByteArray(markerEnvelope(byteSpan(payload)));
}

[[nodiscard]] inline QByteArray mqttPayload(const QByteArray& payload) {
  return toQByteArray(mqttPayload(byteSpan(payload)));
}

}  // namespace veyrun::payloads
