/*
 * Checks that the device id is the MD5 of the host name in lower-case hex and is the same on a
 * second call.
 */
#include "utils/DeviceInfoTool.h"

#include <unistd.h>

#include <array>

#include <QCryptographicHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

TEST(DeviceInfoToolTest, deviceIdIsLowerHexMd5OfHostName) {
  std::array<char, 256> name{};
  // Passing one byte less than the buffer keeps the final zero, so even a cut-off name is
  // terminated.
  ASSERT_EQ(gethostname(name.data(), name.size() - 1), 0);
  const QByteArray expected =
      QCryptographicHash::hash(QByteArray(name.data()), QCryptographicHash::Md5).toHex();

  const QString id = DeviceInfoTool::getDeviceId();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch())
      << id.toStdString();
  EXPECT_EQ(id.toLatin1(), expected);
  EXPECT_EQ(DeviceInfoTool::getDeviceId(), id);
}

}  // namespace
}  // namespace veyrun
