#pragma once

#include <QByteArray>

#include "common/database/StoreCode.h"

namespace veyrun {

// The file form of an encrypted store: magic, format byte, a fresh 96-bit
// nonce, then the database image under AES-256-GCM with the header as
// associated data. The AES key is HKDF-SHA-256 of the whole 64-byte store key.
class SealedImage {
 public:
  static constexpr qsizetype keySize = 64;

  // Fails with damaged when the key is wrong or any byte was changed.
  [[nodiscard]] static StoreResult<QByteArray> open(const QByteArray& storeKey,
                                                    const QByteArray& sealed);
  [[nodiscard]] static StoreResult<QByteArray> seal(const QByteArray& storeKey,
                                                    const QByteArray& image);
  // True when the bytes begin like a sealed image.
  [[nodiscard]] static bool looksSealed(const QByteArray& bytes);
};

}  // namespace veyrun
