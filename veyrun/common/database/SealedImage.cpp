/*
 * Turns a database image into an encrypted byte array and back. Both directions first derive the
 * AES key from the store key, so a key of the wrong size fails before the image is touched. The
 * result is laid out as header, ciphertext and tag; the header travels in the clear but is
 * authenticated along with the data. Opening hands out the plaintext only after the tag has
 * matched.
 */
#include "common/database/SealedImage.h"

#include <memory>

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

namespace veyrun {
namespace {

const QByteArray magic = QByteArrayLiteral("VYSEALDB");
constexpr char formatVersion = 1;
constexpr int nonceSize = 12;
constexpr int tagSize = 16;
constexpr int aesKeySize = 32;
// Part of the key derivation in both directions: with another text here, images sealed earlier no
// longer open.
const QByteArray hkdfInfo = QByteArrayLiteral("veyrun sealed store aes-256-gcm");

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};

// 8 bytes of magic, 1 of format version and 12 of nonce make 21.
qsizetype headerSize() {
  return magic.size() + 1 + nonceSize;
}

// Stretches the store key through HKDF into 32 bytes for AES-256. No salt or other varying input
// goes in, so sealing and opening reach the same key from the same store key.
StoreResult<QByteArray> deriveKey(const QByteArray& storeKey) {
  if (storeKey.size() != SealedImage::keySize) {
    return failure(StoreCode::invalidKey, QStringLiteral("the store key must be %1 bytes, not %2")
                                              .arg(SealedImage::keySize)
                                              .arg(storeKey.size()));
  }
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
  QByteArray key(aesKeySize, '\0');
  size_t length = size_t(key.size());
  const auto* secret = reinterpret_cast<const unsigned char*>(storeKey.constData());
  const auto* info = reinterpret_cast<const unsigned char*>(hkdfInfo.constData());
  // A null context stops the chain before it is used. The digest, key and info must be set between
  // init and derive.
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 ||
      EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) <= 0 ||
      EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), secret, int(storeKey.size())) <= 0 ||
      EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), info, int(hkdfInfo.size())) <= 0 ||
      EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char*>(key.data()), &length) <= 0) {
    return failure(StoreCode::writeFailed, QStringLiteral("key derivation failed"));
  }
  return key;
}

}  // namespace

bool SealedImage::looksSealed(const QByteArray& bytes) {
  return bytes.startsWith(magic);
}

StoreResult<QByteArray> SealedImage::seal(const QByteArray& storeKey, const QByteArray& image) {
  auto key = deriveKey(storeKey);
  if (!key) return tl::unexpected(key.error());
  // The nonce starts as zeros and is overwritten in place below.
  QByteArray out = magic + QByteArray(1, formatVersion) + QByteArray(nonceSize, '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(out.data() + magic.size() + 1);
  // The key is the same for each seal under one store key, and GCM loses its protection when a
  // nonce repeats under a key, so a failed draw must end the sealing.
  if (RAND_bytes(nonce, nonceSize) != 1) {
    return failure(StoreCode::writeFailed, QStringLiteral("no random nonce"));
  }
  std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
  const qsizetype header = headerSize();
  // Resizing may move the buffer, so the data pointer is taken afterwards and the earlier nonce
  // pointer is not used again. GCM does not pad: an image of 1000 bytes gives 21 + 1000 + 16 =
  // 1037.
  out.resize(header + image.size() + tagSize);
  auto* data = reinterpret_cast<unsigned char*>(out.data());
  int written = 0;
  int finalWritten = 0;
  const auto* plain = reinterpret_cast<const unsigned char*>(image.constData());
  // The header goes in first with a null output, which makes it associated data. The tag exists
  // only after the final step, and is written right behind the ciphertext.
  if (!ctx ||
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                         reinterpret_cast<const unsigned char*>(key->constData()),
                         data + magic.size() + 1) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &written, data, int(header)) != 1 ||
      EVP_EncryptUpdate(ctx.get(), data + header, &written, plain, int(image.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), data + header + written, &finalWritten) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, data + header + image.size()) !=
          1) {
    return failure(StoreCode::writeFailed, QStringLiteral("sealing failed"));
  }
  return out;
}

StoreResult<QByteArray> SealedImage::open(const QByteArray& storeKey, const QByteArray& sealed) {
  auto key = deriveKey(storeKey);
  if (!key) return tl::unexpected(key.error());
  const qsizetype header = headerSize();
  // The size test comes first, so the version byte and the tag are within range. The shortest
  // accepted input is 37 bytes, an empty image.
  if (sealed.size() < header + tagSize || !looksSealed(sealed) ||
      sealed.at(magic.size()) != formatVersion) {
    return failure(StoreCode::damaged, QStringLiteral("not a sealed store image"));
  }
  const qsizetype cipherSize = sealed.size() - header - tagSize;
  const auto* data = reinterpret_cast<const unsigned char*>(sealed.constData());
  QByteArray image(cipherSize, '\0');
  QByteArray tag = sealed.right(tagSize);
  std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
  int written = 0;
  int finalWritten = 0;
  auto* plain = reinterpret_cast<unsigned char*>(image.data());
  // Decryption fills the image before anything is verified. The final step compares the tag, which
  // must therefore be set before it, and its result decides whether the image is returned.
  const bool ok =
      ctx &&
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                         reinterpret_cast<const unsigned char*>(key->constData()),
                         data + magic.size() + 1) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &written, data, int(header)) == 1 &&
      EVP_DecryptUpdate(ctx.get(), plain, &written, data + header, int(cipherSize)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), plain + written, &finalWritten) == 1;
  if (!ok) {
    return failure(StoreCode::damaged,
                   QStringLiteral("sealed store image failed verification (wrong key or "
                                  "changed bytes)"));
  }
  return image;
}

}  // namespace veyrun
