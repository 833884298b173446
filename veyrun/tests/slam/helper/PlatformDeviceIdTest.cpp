/*
 * Checks how a device id is obtained: derived from the first usable machine-id file, or generated
 * and kept in a file when none can be used. Each id comes from a fresh PlatformDeviceId over paths
 * in a temporary folder, so two equal ids show that the result depends on the files and not on one
 * object's memory.
 */
#include "slam/helper/PlatformDeviceId.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

class PlatformDeviceIdTest : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& text) {
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }
  // The fixture never creates these parent folders, so the test that expects this file also needs
  // PlatformDeviceId to make them.
  [[nodiscard]] QString stored() const { return folder.filePath("config/veyrun/DeviceId"); }

  QTemporaryDir folder;
};

TEST_F(PlatformDeviceIdTest, derivesAStableUuidThatHidesTheMachineId) {
  const QString machine = write("machine-id", "0123456789abcdef0123456789abcdef\n");
  const QString id = PlatformDeviceId({machine}, stored()).deviceId();
  EXPECT_FALSE(QUuid::fromString(id).isNull()) << id.toStdString();
  EXPECT_EQ(QUuid::fromString(id).version(), QUuid::Random);
  // The dashes go first: they would break up a leaked run of sixteen hex digits and let the check
  // pass.
  EXPECT_FALSE(QString(id).remove(u'-').contains("0123456789abcdef"));
  EXPECT_EQ(PlatformDeviceId({machine}, stored()).deviceId(),
            PlatformDeviceId({machine}, stored()).deviceId());

  const QString other = write("other-id", "fedcba9876543210fedcba9876543210");
  EXPECT_NE(PlatformDeviceId({other}, stored()).deviceId(),
            PlatformDeviceId({machine}, stored()).deviceId());
  EXPECT_FALSE(QFile::exists(stored()));
}

TEST_F(PlatformDeviceIdTest, triesTheMachineIdFilesInOrder) {
  // A lone newline counts as no id, so the search moves on to the next path.
  const QString empty = write("empty", "\n");
  const QString second = write("second", "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(PlatformDeviceId({folder.filePath("missing"), empty, second}, stored()).deviceId(),
            PlatformDeviceId({second}, stored()).deviceId());
}

TEST_F(PlatformDeviceIdTest, withoutMachineIdKeepsAnIdOfItsOwn) {
  const QString first = PlatformDeviceId({folder.filePath("missing")}, stored()).deviceId();
  EXPECT_FALSE(QUuid::fromString(first).isNull());
  EXPECT_TRUE(QFile::exists(stored()));
  EXPECT_EQ(PlatformDeviceId({folder.filePath("missing")}, stored()).deviceId(), first);
}

}  // namespace
}  // namespace veyrun
