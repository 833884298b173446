/*
 * Checks where a machine's identity comes from and in which order. A readable, non-empty machine
 * id is turned into a UUID and nothing is stored. Without one, the trimmed text of the stored file
 * is used, and if that is missing or blank, a new UUID is made and written there. The helper
 * identity builds a new object for each call, so a repeated value cannot come from one kept in
 * memory by the object.
 */
#include "tool/system/MachineIdentity.h"

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace streamhop {
namespace {

const QRegularExpression uuidText("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
constexpr const char* machineId = "4f1c2bd8a0e34c55b6a1d7e9f0c3b2a1";

class MachineIdentityTest : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return dir.filePath(name); }
  // Parent folders are made first, so name may contain folders. A failed ASSERT leaves only this
  // helper, not the calling test.
  void write(const QString& name, const QByteArray& text) const {
    QDir().mkpath(QFileInfo(path(name)).absolutePath());
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  QByteArray read(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QString identity(const QStringList& machineIds, const QString& stored) {
    return MachineIdentity(machineIds, path(stored), console).GetMachineGuid();
  }

  QTemporaryDir dir;
  Console console{std::make_shared<SecretMask>(), stdout, stderr};
};

TEST_F(MachineIdentityTest, MachineIdGivesAStableDerivedUuid) {
  write("machine-id", QByteArray(machineId) + "\n");
  const QString first = identity({path("machine-id")}, "cfg/streamhop/MachineGuid_new");
  const QString second = identity({path("machine-id")}, "cfg/streamhop/MachineGuid_new");
  EXPECT_TRUE(uuidText.match(first).hasMatch()) << first.toStdString();
  EXPECT_EQ(first, second);
  // The dashes are removed first, since they would break up the 32 digits and hide a raw copy.
  EXPECT_FALSE(QString(first).remove('-').contains(machineId));  // never sent raw
  EXPECT_FALSE(QFile::exists(path("cfg/streamhop/MachineGuid_new")));

  // A constant UUID would pass the checks above; a second machine id rules that out.
  write("other-id", "0000000000000000000000000000000a\n");
  EXPECT_NE(identity({path("other-id")}, "unused"), first);
}

TEST_F(MachineIdentityTest, SecondMachineIdPathServesWhenTheFirstIsMissingOrEmpty) {
  write("empty-id", "\n");
  write("dbus-id", machineId);
  // The absent file and the one holding just a newline are both passed over, so the result equals
  // that of the last path alone.
  const QString viaFallback = identity({path("absent"), path("empty-id"), path("dbus-id")}, "s");
  EXPECT_EQ(viaFallback, identity({path("dbus-id")}, "s"));
}

TEST_F(MachineIdentityTest, WithoutMachineIdANewIdentityIsStoredAndKept) {
  const QString first = identity({path("absent")}, "cfg/streamhop/MachineGuid_new");
  EXPECT_TRUE(uuidText.match(first).hasMatch()) << first.toStdString();
  // The file may carry white space around the identity, so the text is trimmed before it is
  // compared.
  EXPECT_EQ(read("cfg/streamhop/MachineGuid_new").trimmed(), first.toUtf8());
  EXPECT_EQ(identity({path("absent")}, "cfg/streamhop/MachineGuid_new"), first);
}

struct StoredCase {
  const char* name;
  QByteArray stored;
  QString expected;  // empty: a fresh identity is made and stored
};

class StoredIdentityTest : public MachineIdentityTest,
                           public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredIdentityTest, StoredFileIsTrimmedOrRegenerated) {
  write("MachineGuid_new", GetParam().stored);
  // The machine id path is absent, so the stored file decides.
  const QString got = identity({path("absent")}, "MachineGuid_new");
  if (!GetParam().expected.isEmpty()) {
    EXPECT_EQ(got, GetParam().expected);
  } else {
    EXPECT_TRUE(uuidText.match(got).hasMatch()) << got.toStdString();
    EXPECT_EQ(read("MachineGuid_new").trimmed(), got.toUtf8());
  }
}

// White space around a stored UUID does not change the result, and blank content counts as no
// identity.
INSTANTIATE_TEST_SUITE_P(
    Stored, StoredIdentityTest,
    ::testing::Values(StoredCase{"plain", "0b5e6c1a-1111-4222-8333-944455556666",
                                 "0b5e6c1a-1111-4222-8333-944455556666"},
                      StoredCase{"surrounding_white_space",
                                 "  \t0b5e6c1a-1111-4222-8333-944455556666 \r\n\n",
                                 "0b5e6c1a-1111-4222-8333-944455556666"},
                      StoredCase{"empty", "", ""}, StoredCase{"only_white_space", " \n ", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MachineIdentityTest, UnwritableFolderGivesAnIdentityForThisRunOnly) {
  // A regular file named blocker keeps the folders below it from being made, so each call ends
  // with a UUID of its own.
  write("blocker", "a file where the folder should be");
  const QString first = identity({path("absent")}, "blocker/streamhop/MachineGuid_new");
  const QString second = identity({path("absent")}, "blocker/streamhop/MachineGuid_new");
  EXPECT_TRUE(uuidText.match(first).hasMatch());
  EXPECT_NE(first, second);  // nothing could be kept
}

TEST_F(MachineIdentityTest, UnreadableMachineIdIsPrintedAndSkipped) {
  ASSERT_TRUE(QDir().mkpath(path("machine-id-dir")));  // a folder cannot be read as a file
  // A known stored value shows that the search went on past the unreadable path.
  write("MachineGuid_new", "0b5e6c1a-1111-4222-8333-944455556666");
  std::FILE* out = std::tmpfile();
  Console captured(std::make_shared<SecretMask>(), out, stderr);
  const QString got =
      MachineIdentity({path("machine-id-dir")}, path("MachineGuid_new"), captured).GetMachineGuid();
  EXPECT_EQ(got, "0b5e6c1a-1111-4222-8333-944455556666");
  // A C stream needs a reposition between writing and reading, and the message lies at its start.
  std::rewind(out);
  char line[512] = {};
  ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
  EXPECT_TRUE(QString::fromUtf8(line).contains("machine-id-dir")) << line;
  std::fclose(out);
}

}  // namespace
}  // namespace streamhop
