#include "common/webdav/FileInfo.h"

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "common/webdav/MultistatusParser.h"

namespace veyrun {
namespace {

TEST(FileInfoTest, toStringJoinsThePiecesAsGiven) {
  FileInfo info{"/a.txt",
                "3",
                "2026-12-15 06:36:25.000",
                QDateTime(QDate(2026, 12, 15), QTime(6, 36, 25), Qt::UTC),
                "",
                std::nullopt};
  EXPECT_EQ(info.toString(),
            "FileInfo{name: a.txt, isDirectory: false ,path: /a.txt, size: 3, modificationTime: "
            "2026-12-15 06:36:25.000, creationTime: 2026-12-15 06:36:25.000, contentType: }");
  FileInfo folder{"/SN_1/", "0", "null", {}, "", std::nullopt};
  EXPECT_TRUE(folder.isDirectory());
  EXPECT_EQ(folder.name(), "SN_1");
}

class FileInfoZoneTest : public ::testing::TestWithParam<const char*> {};

// The service's times stay UTC whatever the machine's zone.
TEST_P(FileInfoZoneTest, timesStayInUtc) {
  const QByteArray previous = qgetenv("TZ");
  qputenv("TZ", GetParam());
  tzset();
  const QDateTime time = MultistatusParser::parseDate("Tue, 15 Dec 2026 06:36:25 GMT");
  const QDateTime iso = MultistatusParser::parseDate("2026-12-15T06:36:25Z");
  const QString text = FileInfo::timeText(time);
  if (previous.isEmpty()) {
    qunsetenv("TZ");
  } else {
    qputenv("TZ", previous);
  }
  tzset();
  EXPECT_EQ(text, "2026-12-15 06:36:25.000");
  EXPECT_EQ(time.toMSecsSinceEpoch(), iso.toMSecsSinceEpoch());
  EXPECT_EQ(time.timeSpec(), Qt::UTC);
}

INSTANTIATE_TEST_SUITE_P(Zones, FileInfoZoneTest,
                         ::testing::Values("Asia/Shanghai", "America/St_Johns"));

}  // namespace
}  // namespace veyrun
