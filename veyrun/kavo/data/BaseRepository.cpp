/*
 * Opens the two stores on first use and keeps their handles. The plain store needs just the data
 * folder; the encrypted one first gets its key from the secure store, or makes and saves a new key
 * when there is none. encryptedRealm holds a lock over that whole path, because it suspends
 * several times and two overlapping openings could otherwise each make a key.
 */
#include "kavo/data/BaseRepository.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include "app/StoreRecovery.h"
#include "kavo/common/environment/Environment.h"
#include "kavo/data/Schemas.h"

namespace kavo {
namespace {

Q_LOGGING_CATEGORY(realmLog, "kavo.data.realm")

using veyrun::StoreCode;

tl::unexpected<veyrun::Error<StoreCode>> noFolder(const veyrun::Error<EnvironmentCode>& error) {
  return veyrun::failure(StoreCode::unavailable, error.detail);
}

QByteArray newKey() {
  QByteArray key(BaseRepository::keySize, Qt::Uninitialized);
  // The system generator: the operating system's cryptographic source.
  QRandomGenerator::system()->generate(key.begin(), key.end());
  return key;
}

}  // namespace

// Runs without suspending, so unlike encryptedRealm it needs no lock against other coroutines of
// its thread.
veyrun::StoreResult<std::shared_ptr<veyrun::ObjectStore>> BaseRepository::realm() {
  if (plain) return plain;
  auto folder = Environment::dataDir();
  if (!folder) return noFolder(folder.error());
  const QString path = QDir(*folder).filePath(QStringLiteral("kavo.realm"));
  qCDebug(realmLog).noquote() << path;
  auto store = veyrun::ObjectStore::open(path, plainStoreSchema());
  if (!store) return tl::unexpected(store.error());
  plain = *store;
  return plain;
}

QCoro::Task<veyrun::StoreResult<EncryptedStore>> BaseRepository::encryptedRealm() {
  auto guard = co_await opening.lock();
  // The loss is reported by the opening that found it; calls served from the kept handle say
  // false.
  if (encrypted) co_return EncryptedStore{encrypted, false};
  auto opened = co_await openEncrypted();
  if (opened) encrypted = opened->store;
  co_return opened;
}

QCoro::Task<veyrun::StoreResult<EncryptedStore>> BaseRepository::openEncrypted() {
  auto entry = co_await secrets.read(QString::fromLatin1(keyEntry));
  // A failed read ends here, apart from a read that finds no entry. Taking an unreachable secure
  // store for a missing key would move a good file aside.
  if (!entry) {
    co_return veyrun::failure(
        StoreCode::unavailable,
        QStringLiteral("the secure store holding the store key cannot be reached: ") +
            entry.error().detail);
  }
  // Logs the length of the key text, not the key.
  qCDebug(realmLog).noquote() << "encryptedRealm:key64:" + (*entry
                                                                ? QString::number((*entry)->size())
                                                                : QStringLiteral("null"));
  auto folder = Environment::dataDir();
  if (!folder) co_return noFolder(folder.error());
  const QString name = QStringLiteral("kavo-encryption.realm");
  const QString path = QDir(*folder).filePath(name);
  QByteArray key;
  bool accountsLost = false;
  if (*entry) {
    // Decoding is strict, and a damaged entry is an error rather than a reason for a new key: file
    // and entry both stay as they are. 64 bytes make 88 Base64 characters.
    auto decoded = QByteArray::fromBase64Encoding((*entry)->toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != keySize) {
      co_return veyrun::failure(StoreCode::invalidKey,
                                QStringLiteral("the stored key is not %1 bytes").arg(keySize));
    }
    key = decoded.decoded;
  } else {
    if (QFile::exists(path)) {
      // Without its key the old file can never be opened: keep it aside, start anew.
      auto aside = veyrun::setStoreAside(*folder, name, QDateTime::currentDateTime());
      if (!aside) {
        co_return veyrun::failure(
            StoreCode::unavailable,
            QStringLiteral("cannot set the keyless store aside: ") + aside.error().detail);
      }
      qCWarning(realmLog).noquote()
          << "the store key was gone; the caster accounts could not be opened and were kept in"
          << aside->join(QStringLiteral(", "));
      accountsLost = true;
    }
    key = newKey();
    // The key is saved before the store is opened with it, so no file comes to be sealed with a
    // key that was not kept.
    auto written =
        co_await secrets.write(QString::fromLatin1(keyEntry), QString::fromLatin1(key.toBase64()));
    if (!written) {
      co_return veyrun::failure(StoreCode::unavailable,
                                QStringLiteral("cannot keep the store key in the secure store: ") +
                                    written.error().detail);
    }
  }
  veyrun::StoreOptions options;
  options.sealKey = key;
  auto store = veyrun::ObjectStore::open(path, encryptedStoreSchema(), options);
  if (!store) co_return tl::unexpected(store.error());
  co_return EncryptedStore{*store, accountsLost};
}

}  // namespace kavo
