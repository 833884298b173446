/*
 * Checks the record tag that writeRtkLog builds from the class of the object it is given, reading
 * the line back from the rtk ring's file.
 */
#include "kavo/common/log/LogWriteExt.h"

#include <QObject>

#include <gtest/gtest.h>

#include "kavo/common/log/LogTestFolder.h"

namespace kavo {
namespace probe {
// The probes sit in a named namespace, and the expected tags hold the bare class name without it.
class RtkLinkProbe : public QObject {
  Q_OBJECT
};
class DerivedLinkProbe : public RtkLinkProbe {
  Q_OBJECT
};
struct PlainProbe {};
}  // namespace probe

namespace {

using test::LogTestFolder;

QString lineAfterTime(const QByteArray& file) {
  // "yyyy.MM.dd HH:mm:ss.zzz+hh " takes 27 characters.
  return QString::fromUtf8(file).mid(27);
}

TEST(LogWriteExtTest, tagsTheLineWithTheDynamicClassAndTheTag) {
  const LogTestFolder folder;
  const probe::DerivedLinkProbe derived;
  // Passed by its base type, so only a lookup on the object itself can yield DerivedLinkProbe.
  const probe::RtkLinkProbe& link = derived;

  writeRtkLog(link, "connected", "connect");

  EXPECT_EQ(lineAfterTime(folder.read("rtk_0.txt")), "DerivedLinkProbe:connect connected\r\n");
}

TEST(LogWriteExtTest, withoutATagTheRecordTagEndsWithTheColon) {
  const LogTestFolder folder;

  writeRtkLog(probe::PlainProbe{}, "hello");

  EXPECT_EQ(lineAfterTime(folder.read("rtk_0.txt")), "PlainProbe: hello\r\n");
}

}  // namespace
}  // namespace kavo

#include "LogWriteExtTest.moc"
