/*
 * Checks that PrivatePaths makes files and folders that only their owner can use, and narrows
 * existing ones. Each row optionally creates the path with a given mode, runs makeFolder or
 * makeFile, and compares the resulting mode. Existing file content must survive, and a plain file
 * in a folder's place is an error.
 */
#include "utils/PrivatePaths.h"

#include <sys/stat.h>

#include <optional>
#include <ostream>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "support/FileModes.h"

namespace veyrun {
namespace {

using test::modeOf;

// Files and folders as the platform makes them by default.
class PrivatePathsTest : public ::testing::Test {
 protected:
  // Declared before the folder, so the mask is already in force when root is made and still is
  // when root is removed.
  test::DesktopUmask desktopMask;
  QTemporaryDir root;
};

struct ModeCase {
  const char* name;
  std::optional<mode_t> existing;  // none: not there yet
  mode_t expected;
};

// Lets gtest show a failing row by its name rather than as raw bytes.
void PrintTo(const ModeCase& row, std::ostream* out) {
  *out << row.name;
}

class PrivateFolderTest : public PrivatePathsTest,
                          public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PrivateFolderTest, theFolderIsTheOwnersOnly) {
  const QString folder = root.filePath("support/slam");
  if (GetParam().existing) {
    ASSERT_TRUE(QDir().mkpath(folder));
    // An explicit chmod sets the starting mode exactly, whatever the umask left after mkpath.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), *GetParam().existing), 0);
  }
  ASSERT_TRUE(PrivatePaths::makeFolder(folder).has_value());
  EXPECT_EQ(modeOf(folder), GetParam().expected);
}

// Access for group and others is taken away: 0755 and 0770 both become 0700.
INSTANTIATE_TEST_SUITE_P(Rows, PrivateFolderTest,
                         ::testing::Values(ModeCase{"madeWithItsParents", std::nullopt, 0700},
                                           ModeCase{"openNarrowed", 0755, 0700},
                                           ModeCase{"groupWritableNarrowed", 0770, 0700},
                                           ModeCase{"privateKept", 0700, 0700}),
                         [](const auto& info) { return std::string(info.param.name); });

class PrivateFileTest : public PrivatePathsTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PrivateFileTest, theFileIsTheOwnersOnlyAndKeepsItsContent) {
  const QString path = root.filePath("default.realm");
  if (GetParam().existing) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), *GetParam().existing), 0);
  }
  ASSERT_TRUE(PrivatePaths::makeFile(path).has_value());
  EXPECT_EQ(modeOf(path), GetParam().expected);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // A file that was not there must come out empty; one that was must not be truncated.
  EXPECT_EQ(file.readAll(), GetParam().existing ? QByteArray("kept") : QByteArray());
}

// Narrowing only removes bits: 0644 becomes 0600, but a read-only 0400 stays as it is and does not
// gain the owner's write bit.
INSTANTIATE_TEST_SUITE_P(Rows, PrivateFileTest,
                         ::testing::Values(ModeCase{"madeEmpty", std::nullopt, 0600},
                                           ModeCase{"readableNarrowed", 0644, 0600},
                                           ModeCase{"everyonesNarrowed", 0666, 0600},
                                           ModeCase{"readOnlyKept", 0400, 0400}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain file already has the name, so makeFolder must answer NotAFolder rather than report
// success because the path exists.
TEST_F(PrivatePathsTest, aFileWhereTheFolderShouldBeIsAnError) {
  const QString path = root.filePath("slam");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const auto made = PrivatePaths::makeFolder(path);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().code, PrivatePathError::NotAFolder);
}

}  // namespace
}  // namespace veyrun
