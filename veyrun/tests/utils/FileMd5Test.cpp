/*
 * Runs the asynchronous file digest on real files in a temporary folder. The result must agree
 * with md5sum, a missing file must come back as an error, and the event loop must keep turning
 * during the work.
 */
#include "utils/FileMd5.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "common/range_download/DownloadFixture.h"

namespace veyrun {
namespace {

TEST(FileMd5, AgreesWithMd5sumAcrossTheReadSize) {
  QTemporaryDir folder;
  // Sizes one byte either side of 3 MiB catch a byte lost or doubled where one piece ends; 2 *
  // piece + 77 ends 77 bytes into a third.
  const qint64 piece = 3 * 1024 * 1024;
  for (const qint64 size : {qint64(0), qint64(1), piece - 1, piece, piece + 1, 2 * piece + 77}) {
    const QString path = folder.filePath(QStringLiteral("f%1").arg(size));
    ASSERT_TRUE(test::writeFile(path, test::packageBytes(size)));
    const auto digest = test::await(getFileMd5(path));
    ASSERT_TRUE(digest.has_value()) << size;
    EXPECT_EQ(*digest, test::md5sumOf(path)) << size;
    EXPECT_EQ(digest->size(), 32);
  }
}

TEST(FileMd5, AMissingFileIsAnErrorNotADigest) {
  QTemporaryDir folder;
  const auto digest = test::await(getFileMd5(folder.filePath("none")));
  ASSERT_FALSE(digest.has_value());
  // The error has to name the file that could not be read.
  EXPECT_TRUE(digest.error().contains("none"));
}

TEST(FileMd5, TheEventLoopRunsWhileTheDigestIsComputed) {
  QTemporaryDir folder;
  const QString path = folder.filePath("big");
  ASSERT_TRUE(test::writeFile(path, test::packageBytes(24 * 1024 * 1024)));
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
  ticker.start(1);
  const auto digest = test::await(getFileMd5(path));
  ASSERT_TRUE(digest.has_value());
  // A digest on the UI thread would let no timer fire until it is done.
  EXPECT_GT(ticks, 0);
}

}  // namespace
}  // namespace veyrun
