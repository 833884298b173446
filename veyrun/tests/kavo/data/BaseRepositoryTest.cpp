/*
 * Checks how BaseRepository opens its encrypted and plain stores, and how the records turn into
 * extended JSON. The encrypted store depends on two things that can be lost separately: a key held
 * in the secure store and a file in the support folder. The tests change one while the other
 * stays, then look at the error code, the key entry and the bytes on the disk. Owners that follow
 * each other on the same folder and entries stand for restarts of the program.
 */
#include "kavo/data/BaseRepository.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "common/support/SqliteShell.h"
#include "kavo/data/Schemas.h"
#include "support/MemorySecureStore.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace kavo {
namespace {

using veyrun::test::await;

// A secure store whose service cannot be reached.
class UnreachableSecureStore final : public veyrun::SecureStore {
 public:
  QCoro::Task<veyrun::Result<std::optional<QString>, veyrun::SecureStoreCode>> read(
      QString) override {
    // A failed read differs from a successful one that finds no entry; only the second may lead to
    // a new key.
    co_return veyrun::failure(veyrun::SecureStoreCode::NoBackend, QStringLiteral("no service"));
  }
  QCoro::Task<veyrun::Result<void, veyrun::SecureStoreCode>> write(QString, QString) override {
    // Counts the attempt although it fails, so a test can tell whether a key was about to be
    // saved.
    ++writes;
    co_return veyrun::failure(veyrun::SecureStoreCode::NoBackend, QStringLiteral("no service"));
  }
  QCoro::Task<veyrun::Result<void, veyrun::SecureStoreCode>> remove(QString) override {
    co_return veyrun::failure(veyrun::SecureStoreCode::NoBackend, QStringLiteral("no service"));
  }
  int writes = 0;
};

class BaseRepositoryTest : public ::testing::Test {
 protected:
  QString data(const QString& name) const {
    return folders.path("support") + QStringLiteral("/kavo/") + name;
  }
  veyrun::test::TempFolders folders;
  // Kept apart from the secure store that works on it, so a test can read, preset or clear the
  // entries directly. It must be declared before that store, which is built from it.
  std::map<QString, QString> entries;
  veyrun::test::MemorySecureStore secrets{entries};
};

TEST_F(BaseRepositoryTest, theFirstOpeningMakesA64ByteKeyAndLaterOnesReadIt) {
  BaseRepository first(secrets);
  auto opened = await(first.encryptedRealm());
  ASSERT_TRUE(opened) << opened.error().detail.toStdString();
  // There was no earlier file, so a missing key means a first run and no accounts are reported
  // lost.
  EXPECT_FALSE(opened->accountsLost);
  const QString entry = entries.at(QString::fromLatin1(BaseRepository::keyEntry));
  // Base64 writes 4 characters for every 3 bytes begun: 64 bytes make 22 groups, so 88 characters.
  EXPECT_EQ(entry.size(), 88);
  EXPECT_EQ(QByteArray::fromBase64(entry.toLatin1()).size(), 64);
  ASSERT_TRUE(opened->store->write([](veyrun::StoreWriter& w) -> veyrun::StoreResult<void> {
    auto account = w.add(Account{QStringLiteral("user"), QStringLiteral("s3cret-pass")});
    if (!account) return tl::unexpected(account.error());
    CorsServerAccount record{QStringLiteral("caster.example"), Account{}};
    // The link goes by the row number of the account just added, so the account has to be added
    // before the record that refers to it.
    record.account->row = account->toLongLong();
    if (auto put = w.put(record); !put) return put;
    // Two accounts of one host side by side.
    return w.put(CorsServerAccount{QStringLiteral("caster.example"), std::nullopt});
  }));
  // Not a database to sqlite3, and none of the texts in its bytes.
  QFile sealed(data("kavo-encryption.realm"));
  ASSERT_TRUE(sealed.open(QIODevice::ReadOnly));
  const QByteArray bytes = sealed.readAll();
  EXPECT_FALSE(bytes.contains("s3cret-pass"));
  EXPECT_FALSE(bytes.contains("caster.example"));
  const auto shell =
      veyrun::test::sqliteShell(data("kavo-encryption.realm"), "PRAGMA user_version");
  // The header of the file is encrypted too, so sqlite3 cannot even recognise the format without
  // the key.
  EXPECT_NE(shell.exitCode, 0);
  EXPECT_TRUE(shell.err.contains("file is not a database")) << shell.err.toStdString();
  // Overlapping callers of one owner share its handle.
  auto again = await(first.encryptedRealm());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->store, opened->store);
  EXPECT_EQ(entries.at(QString::fromLatin1(BaseRepository::keyEntry)), entry);
}

// Qt takes a plain function as message handler, which cannot capture anything, so the lines are
// collected in a static list.
QStringList& consoleLines() {
  static QStringList lines;
  return lines;
}
void keepConsoleLine(QtMsgType, const QMessageLogContext&, const QString& message) {
  consoleLines() << message;
}

TEST_F(BaseRepositoryTest, theConsoleShowsOnlyTheKeyLength) {
  // The list lives as long as the process, so it may still hold lines from an earlier run of the
  // test.
  consoleLines().clear();
  const auto previous = qInstallMessageHandler(keepConsoleLine);
  {
    // The block closes the first owner's store before the second owner opens the same file.
    BaseRepository first(secrets);
    ASSERT_TRUE(await(first.encryptedRealm()));
  }
  BaseRepository later(secrets);
  ASSERT_TRUE(await(later.encryptedRealm()));
  qInstallMessageHandler(previous);
  // The number is the length of the entry as read: null on the first run, when there is none, and
  // 88 characters on the second.
  EXPECT_TRUE(consoleLines().contains(QStringLiteral("encryptedRealm:key64:null")));
  EXPECT_TRUE(consoleLines().contains(QStringLiteral("encryptedRealm:key64:88")));
  const QString key = entries.at(QString::fromLatin1(BaseRepository::keyEntry));
  // Looking for the first 16 characters also catches a key that was printed only in part.
  for (const QString& line : consoleLines()) EXPECT_FALSE(line.contains(key.left(16)));
}

TEST_F(BaseRepositoryTest, aKeyOfTheWrongSizeFailsEveryTimeAndIsLeftAlone) {
  // Valid base64, but it decodes to 32 bytes instead of 64, so only the length is wrong.
  const QString bad = QString::fromLatin1(QByteArray(32, 'k').toBase64());
  entries[QString::fromLatin1(BaseRepository::keyEntry)] = bad;
  BaseRepository owner(secrets);
  // The second try shows that a failure does not replace the key or leave the owner in a state
  // that lets the next call through.
  for (int i = 0; i < 2; ++i) {
    auto opened = await(owner.encryptedRealm());
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().code, veyrun::StoreCode::invalidKey);
  }
  EXPECT_EQ(entries.at(QString::fromLatin1(BaseRepository::keyEntry)), bad);
  EXPECT_FALSE(QFileInfo::exists(data("kavo-encryption.realm")));
}

TEST_F(BaseRepositoryTest, anUnreachableSecureStoreMakesNoKeyAndNoStore) {
  UnreachableSecureStore unreachable;
  BaseRepository owner(unreachable);
  auto opened = await(owner.encryptedRealm());
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().code, veyrun::StoreCode::unavailable);
  EXPECT_TRUE(opened.error().detail.contains("secure store"));
  // If an unreadable key were taken for a missing one, a new key would be written over it and the
  // existing store could no longer be opened.
  EXPECT_EQ(unreachable.writes, 0);
  EXPECT_FALSE(QFileInfo::exists(data("kavo-encryption.realm")));
}

TEST_F(BaseRepositoryTest, aLostKeySetsTheOldStoreAsideAndSaysSo) {
  {
    BaseRepository first(secrets);
    ASSERT_TRUE(await(first.encryptedRealm()));
  }
  const QByteArray old = [&] {
    QFile file(data("kavo-encryption.realm"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  // Only the key is lost; the store file stays, and that pair tells this case from a first run.
  entries.clear();
  BaseRepository later(secrets);
  auto opened = await(later.encryptedRealm());
  ASSERT_TRUE(opened) << opened.error().detail.toStdString();
  EXPECT_TRUE(opened->accountsLost);
  // The end of the name is left open by the wildcard; exactly one file must match.
  const QStringList aside = QDir(folders.path("support") + "/kavo")
                                .entryList({QStringLiteral("kavo-encryption.realm.damaged-*")});
  ASSERT_EQ(aside.size(), 1);
  QFile kept(data(aside.front()));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  // The old store is moved aside byte for byte, while a new key and an empty store take its place.
  EXPECT_EQ(kept.readAll(), old);
  EXPECT_EQ(entries.at(QString::fromLatin1(BaseRepository::keyEntry)).size(), 88);
}

TEST_F(BaseRepositoryTest, aDamagedPlainStoreFailsUntouchedAndIsTriedAgain) {
  ASSERT_TRUE(QDir().mkpath(folders.path("support") + "/kavo"));
  // Long enough for a database page, but without the header SQLite expects.
  const QByteArray junk(4096, 'x');
  {
    QFile file(data("kavo.realm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(junk);
  }
  BaseRepository owner(secrets);
  auto opened = owner.realm();
  ASSERT_FALSE(opened);
  // Unlike the encrypted store with a lost key, a damaged plain store is not set aside: the call
  // fails and the file stays in its place.
  EXPECT_EQ(opened.error().code, veyrun::StoreCode::damaged);
  QFile file(data("kavo.realm"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), junk);
  file.close();
  ASSERT_TRUE(QFile::remove(data("kavo.realm")));
  // The same owner succeeds once the file is gone, so the earlier failure was not remembered.
  EXPECT_TRUE(owner.realm());
}

TEST(SchemasTest, extendedJsonKeepsThePropertyOrderAndDemandsEveryKey) {
  CoordPoint point;
  point.id = QStringLiteral("p");
  point.name = QStringLiteral("P");
  point.type = QStringLiteral("input");
  point.originalCoordSystem = QStringLiteral("BLH");
  point.blh = BlhCoord{22.5, 114.0, 1e-7};
  point.createdAt = QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC);
  point.updatedAt = point.createdAt;
  const QByteArray text = point.toEJson().text();
  // Numbers are written as text in their shortest form, with .0 kept on whole ones. Empty nullable
  // properties appear as null instead of being left out, since reading demands every key.
  EXPECT_TRUE(text.startsWith(
      R"({"id":"p","name":"P","type":"input","originalCoordSystem":"BLH","blh":{"b":{"$numberDouble":"22.5"},"l":{"$numberDouble":"114.0"},"h":{"$numberDouble":"1e-7"}},"enu":null,"ecef":null,"solSatellite":null)"))
      << text.toStdString();
  QJsonObject json = point.toEJson().toJson().toObject();
  auto back = CoordPoint::fromEJson(json);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->blh->h, 1e-7);
  EXPECT_FALSE(back->enu);
  // A missing key fails the whole record, whereas enu above was present as null and simply read
  // back as empty.
  json.remove(QStringLiteral("imagePaths"));
  EXPECT_FALSE(CoordPoint::fromEJson(json));
  QJsonObject project = RtkProject{}.toEJson().toJson().toObject();
  project[QStringLiteral("name")] = QJsonValue::Null;  // not nullable
  EXPECT_FALSE(RtkProject::fromEJson(project));
}

}  // namespace
}  // namespace kavo
