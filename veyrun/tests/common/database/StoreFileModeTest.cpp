/*
 * Checks that store files end up readable and writable by their owner only, mode 0600, whether the
 * file is a new database, an existing one opened again or a sealed image. The fixture sets the
 * process mask first, so the narrow mode has to come from the code that opens the file and not
 * from a strict mask in the shell that runs the tests.
 */
#include <sys/stat.h>

#include <optional>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/database/ObjectStore.h"
#include "common/database/SealedImage.h"
#include "common/database/SqliteConnection.h"
#include "support/FileModes.h"

namespace veyrun {
namespace {

using test::modeOf;

StoreSchema noteSchema() {
  return {
      1, {{QStringLiteral("Note"), {{QStringLiteral("text"), FieldType::text, false, false}}, {}}}};
}

// Store files made under the default mask of a desktop session.
class StoreFileModeTest : public ::testing::Test {
 protected:
  test::DesktopUmask desktopMask;
  QTemporaryDir root;
};

TEST_F(StoreFileModeTest, aNewDatabaseFileIsTheOwnersOnly) {
  const QString path = root.filePath("default.realm");
  auto store = ObjectStore::open(path, noteSchema());
  ASSERT_TRUE(store) << store.error().detail.toStdString();
  EXPECT_EQ(modeOf(path), 0600u);
}

TEST_F(StoreFileModeTest, anOpenDatabaseFileIsNarrowedWhenOpened) {
  const QString path = root.filePath("device.db");
  {
    auto made = SqliteConnection::open(path);
    ASSERT_TRUE(made);
    ASSERT_TRUE((*made)->exec("CREATE TABLE Device (sn TEXT)"));
  }
  // Widened by hand, so the 0600 expected below can only be the work of the second open.
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
  auto opened = SqliteConnection::open(path);
  ASSERT_TRUE(opened);
  EXPECT_EQ(modeOf(path), 0600u);
  // Still the same database.
  EXPECT_TRUE((*opened)->exec("INSERT INTO Device VALUES ('PELLAR1')"));
}

TEST_F(StoreFileModeTest, aSealedStoreImageIsTheOwnersOnly) {
  const QString path = root.filePath("sealed.realm");
  StoreOptions options;
  // The length has to be exactly keySize, or the open is refused; the byte value itself does not
  // matter here.
  options.sealKey = QByteArray(SealedImage::keySize, '\x07');
  auto store = ObjectStore::open(path, noteSchema(), options);
  ASSERT_TRUE(store) << store.error().detail.toStdString();
  EXPECT_EQ(modeOf(path), 0600u);
}

}  // namespace
}  // namespace veyrun
