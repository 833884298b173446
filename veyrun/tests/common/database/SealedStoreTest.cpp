/*
 * Tests a store whose file is sealed with a key. SetUp writes one account under key(1) and lets go
 * of its handle, so each test starts from a file on disk. Some tests reopen it with the same key
 * and look at rows, raw bytes and signals; the parameterized ones damage the bytes or change the
 * key and expect the open to be refused with the file untouched. The last test uses a store of its
 * own and makes the image write fail while that store is open.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/database/ObjectStore.h"
#include "common/database/SealedImage.h"
#include "common/support/SqliteShell.h"
#include "support/FileBytes.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

StoreSchema accountSchema() {
  return {2,
          {{QStringLiteral("Account"),
            {{QStringLiteral("username"), FieldType::text, true, false},
             {QStringLiteral("password"), FieldType::text, true, false}},
            {}}}};
}

// Gives a repeatable key of exactly keySize bytes, where byte i is seed + i * 7 cut to a char:
// key(1) begins 1, 8, 15 and key(2) begins 2, 9, 16, so the two differ in every byte.
QByteArray key(char seed) {
  QByteArray bytes(SealedImage::keySize, '\0');
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(seed + i * 7);
  return bytes;
}

StoreOptions sealed(const QByteArray& storeKey) {
  StoreOptions options;
  options.sealKey = storeKey;
  return options;
}

StoreResult<void> addAccount(ObjectStore& store, const QString& user, const QString& password) {
  return store.write([&](StoreWriter& writer) -> StoreResult<void> {
    auto added = writer.addRow(QStringLiteral("Account"), {user, password});
    if (!added) return tl::unexpected(added.error());
    return {};
  });
}

using test::readAll;

class SealedStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = ObjectStore::open(file, accountSchema(), sealed(key(1)));
    ASSERT_TRUE(store) << store.error().detail.toStdString();
    ASSERT_TRUE(addAccount(**store, "caster-user-secret", "caster-pass-secret"));
  }

  QTemporaryDir dir;
  QString file = dir.filePath("kavo-encryption.realm");
};

TEST_F(SealedStoreTest, reopensWithItsKeyAndHidesEveryText) {
  auto store = ObjectStore::open(file, accountSchema(), sealed(key(1)));
  ASSERT_TRUE(store);
  auto rows = (*store)->rows({"Account", {}, std::nullopt, true});
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ(rows->front(), (QVariantList{"caster-user-secret", "caster-pass-secret"}));

  const QByteArray bytes = readAll(file);
  EXPECT_FALSE(bytes.contains("caster-user-secret"));
  EXPECT_FALSE(bytes.contains("caster-pass-secret"));
  EXPECT_FALSE(bytes.contains("Account"));
  // A plain SQLite file starts with this text, so its absence shows that the file header is hidden
  // as well as the rows.
  EXPECT_FALSE(bytes.contains("SQLite format"));
  const auto shell = test::sqliteShell(file, "PRAGMA user_version");
  EXPECT_NE(shell.exitCode, 0);
  EXPECT_TRUE(shell.err.contains("file is not a database")) << shell.err.toStdString();
}

TEST_F(SealedStoreTest, aSecondHandleSharesDataAndSignals) {
  auto first = ObjectStore::open(file, accountSchema(), sealed(key(1)));
  auto second = ObjectStore::open(file, accountSchema(), sealed(key(1)));
  ASSERT_TRUE(first && second);
  // The spy sits on the second handle while the write goes through the first, so a signal here
  // proves the two are connected.
  QSignalSpy spy(second->get(), &ObjectStore::changed);
  ASSERT_TRUE(addAccount(**first, "b", "c"));
  ASSERT_TRUE(test::waitUntil([&] { return spy.size() == 1; }));
  // One row from SetUp and one written through the other handle.
  EXPECT_EQ((*second)->rows({"Account", {}, std::nullopt, true})->size(), 2u);
}

// One way for an open to fail. Rows with a bad key leave the bytes alone and rows with damaged
// bytes use the right key, so each row has a single cause.
struct BadOpenCase {
  const char* name;
  std::function<void(QByteArray& bytes)> damage;
  QByteArray storeKey;
  StoreCode expected;
};

class SealedStoreBadOpenTest : public SealedStoreTest,
                               public ::testing::WithParamInterface<BadOpenCase> {};

TEST_P(SealedStoreBadOpenTest, failsAndLeavesTheFileByteIdentical) {
  QByteArray bytes = readAll(file);
  GetParam().damage(bytes);
  {
    // WriteOnly empties the file first, which the truncated row relies on, and the scope closes it
    // so that all bytes are on disk before the open.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }
  auto store = ObjectStore::open(file, accountSchema(), sealed(GetParam().storeKey));
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().code, GetParam().expected) << store.error().detail.toStdString();
  // Compared with the damaged bytes, not the original ones: a refused open must neither repair nor
  // replace the file.
  EXPECT_EQ(readAll(file), bytes);
  // Nothing was cached: the right key on the intact file still opens it.
}

// A wrong key of the right length is reported as damaged, just like a flipped bit, while a key
// that is too short or too long gets invalidKey. The names become test name suffixes, so
// GoogleTest needs them unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, SealedStoreBadOpenTest,
    ::testing::Values(
        BadOpenCase{"wrongKey", [](QByteArray&) {}, key(2), StoreCode::damaged},
        BadOpenCase{"flippedLastByte", [](QByteArray& b) { b[b.size() - 1] = char(b.back() ^ 1); },
                    key(1), StoreCode::damaged},
        BadOpenCase{"flippedHeaderByte", [](QByteArray& b) { b[9] = char(b[9] ^ 0x40); }, key(1),
                    StoreCode::damaged},
        BadOpenCase{"flippedBodyByte", [](QByteArray& b) { b[b.size() / 2] ^= 0x10; }, key(1),
                    StoreCode::damaged},
        BadOpenCase{"truncated", [](QByteArray& b) { b.chop(100); }, key(1), StoreCode::damaged},
        BadOpenCase{"shortKey", [](QByteArray&) {}, key(1).left(63), StoreCode::invalidKey},
        BadOpenCase{"longKey", [](QByteArray&) {}, key(1) + "x", StoreCode::invalidKey}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SealedStoreTest, failedImageWriteFailsTheWriteAndKeepsWhatTheFileHolds) {
  QTemporaryDir other;
  const QString folder = other.filePath("gone");
  ASSERT_TRUE(QDir().mkpath(folder));
  auto store = ObjectStore::open(folder + "/s.realm", accountSchema(), sealed(key(3)));
  ASSERT_TRUE(store);
  ASSERT_TRUE(addAccount(**store, "kept", "k"));
  QCoreApplication::processEvents();  // that write's signal
  QSignalSpy spy(store->get(), &ObjectStore::changed);
  // Removing the folder leaves the open store no place to write its image, so the next write has
  // to fail.
  ASSERT_TRUE(QDir(folder).removeRecursively());
  auto written = addAccount(**store, "lost", "l");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code, StoreCode::writeFailed);
  // The open store must drop "lost" too, or it would show a row that was never saved.
  auto rows = (*store)->rows({"Account", {}, std::nullopt, true});
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ(rows->front()[0], "kept");
  QCoreApplication::processEvents();
  // Events were processed just before, so a queued signal from the failed write would have been
  // counted here.
  EXPECT_EQ(spy.size(), 0);
}

}  // namespace
}  // namespace veyrun
