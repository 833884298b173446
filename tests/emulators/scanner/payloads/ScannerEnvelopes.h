#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ScannerPayloads.h"

// The three ways a payload travels to the app: inside a relay frame, between text markers on
// the scanner's TCP data ports, or bare as an MQTT message body. Plain C++ like the payloads.
namespace veyrun::payloads {

// The marker before and after every payload on the scanner's TCP data ports.
inline constexpr std::string_view orvelMarker = "#ORVEL#";

// Magic FF 70 C4 25, big-endian type and length, the payload, then the 4-byte trailer.
[[nodiscard]] Bytes relayFrame(std::uint32_t type, std::span<const std::uint8_t> payload,
                               std::uint32_t trailer = 0);
// Marker, payload, marker.
[[nodiscard]] Bytes markerEnvelope(std::span<const std::uint8_t> payload);
// An MQTT preview message carries the payload alone.
[[nodiscard]] Bytes mqttPayload(std::span<const std::uint8_t> payload);

}  // namespace veyrun::payloads
