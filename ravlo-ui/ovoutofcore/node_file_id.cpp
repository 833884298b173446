/*
 * Draws 128 bits from the shared engine, overwrites the bits that mark a version-4 UUID and spells
 * the result as text.
 */
#include "ovoutofcore/node_file_id.h"

#include <array>
#include <chrono>
#include <cstdint>

namespace pcl::ovoutofcore {

std::mt19937 containerRandomEngine(
    static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count()));
std::mutex containerRandomLock;

std::string newNodeFileId() {
  std::array<std::uint8_t, 16> bytes{};
  {
    // The lock spans all four draws, so one id uses consecutive engine outputs; formatting needs
    // no shared state and runs after release.
    const std::lock_guard lock(containerRandomLock);
    for (std::size_t word = 0; word < 4; ++word) {
      const std::uint32_t value = static_cast<std::uint32_t>(containerRandomEngine());
      // Low byte first by shifting, so the id does not depend on the machine's byte order.
      for (std::size_t i = 0; i < 4; ++i) bytes[word * 4 + i] = (value >> (8 * i)) & 0xFF;
    }
  }
  bytes[6] = (bytes[6] & 0x0F) | 0x40;  // version 4
  bytes[8] = (bytes[8] & 0x3F) | 0x80;  // RFC 4122 variant
  constexpr char digits[] = "0123456789abcdef";
  std::string id;
  id.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    id += digits[bytes[i] >> 4];
    id += digits[bytes[i] & 0x0F];
    if (i == 3 || i == 5 || i == 7 || i == 9) id += '-';
  }
  return id;
}

}  // namespace pcl::ovoutofcore
