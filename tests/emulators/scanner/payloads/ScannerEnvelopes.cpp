/*
 * Wraps a payload in the envelopes used between scanner and app; each builder returns a new vector
 * holding a copy of the payload.
 */
#include "ScannerEnvelopes.h"

#include <algorithm>

namespace veyrun::payloads {

namespace {

void putBigEndian(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    // Shifts of 24, 16, 8 and 0 put the high byte first on any host: 0x01020304 becomes 01 02 03
    // 04.
    at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  }
}

}  // namespace

Bytes relayFrame(std::uint32_t type, std::span<const std::uint8_t> payload, std::uint32_t trailer) {
  // Sized once and filled in place: magic, type, length, payload, trailer.
  Bytes out(16 + payload.size());
  constexpr std::uint8_t magic[] = {0xFF, 0x70, 0xC4, 0x25};
  std::copy(std::begin(magic), std::end(magic), out.begin());
  putBigEndian(out.data() + 4, type);
  // The length counts the payload alone: 5 bytes give a 21-byte frame with length 5 and the
  // trailer at offset 17.
  putBigEndian(out.data() + 8, static_cast<std::uint32_t>(payload.size()));
  std::copy(payload.begin(), payload.end(), out.begin() + 12);
  putBigEndian(out.data() + 12 + payload.size(), trailer);
  return out;
}

Bytes markerEnvelope(std::span<const std::uint8_t> payload) {
  Bytes out(2 * orvelMarker.size() + payload.size());
  auto at = std::copy(orvelMarker.begin(), orvelMarker.end(), out.begin());
  at = std::copy(payload.begin(), payload.end(), at);
  std::copy(orvelMarker.begin(), orvelMarker.end(), at);
  return out;
}

Bytes mqttPayload(std::span<const std::uint8_t> payload) {
  return Bytes(payload.begin(), payload.end());
}

}  // namespace veyrun::payloads
