#include <csignal>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TimeFactor.h"
#include "common/range_download/DownloadFixture.h"
#include "common/range_download/RangeDownload.h"
#include "common/range_download/TestFileServer.h"

namespace veyrun {
namespace {

using test::md5Of;
using test::runDownload;

constexpr qint64 killedSize = 48 * 1024 * 1024;
const QString packageName = QStringLiteral("pellar_ota_v2.bin");

// Run as a child by the kill test: serves the package itself (ranged or plain, as told) and
// downloads it into the folder it is given, until it ends or is killed.
TEST(RangeDownloadChild, downloadsUntilKilled) {
  const QString folder = qEnvironmentVariable("VEYRUN_DOWNLOAD_CHILD_FOLDER");
  if (folder.isEmpty()) GTEST_SKIP() << "only run as the kill test's child";
  test::TestFileServer server(test::packageBytes(killedSize));
  server.honourRange = qEnvironmentVariable("VEYRUN_DOWNLOAD_CHILD_PLAIN").isEmpty();
  ASSERT_TRUE(server.isListening());
  const auto run = runDownload(server.url().toString(), QDir(folder).filePath(packageName),
                               md5Of(server.content));
  std::printf(run.succeeded ? "succeeded\n" : "failed\n");
}

// What a child run ended as.
enum class ChildEnd { killed, succeeded, failed };

// Starts a child download and kills it once the bytes beside the package pass `killAt`, or as
// soon as the head file grows past the probe (the join) when `killInJoin` holds.
ChildEnd runChild(const QString& folder, bool plain, qint64 killAt, bool killInJoin) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VEYRUN_DOWNLOAD_CHILD_FOLDER", folder);
  if (plain) env.insert("VEYRUN_DOWNLOAD_CHILD_PLAIN", "1");
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=RangeDownloadChild.downloadsUntilKilled"});
  if (!child.waitForStarted()) return ChildEnd::failed;
  const QString head = QDir(folder).filePath(packageName + "temp0");
  const auto bytesBeside = [&] {
    qint64 sum = 0;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files)) sum += entry.size();
    return sum;
  };
  const auto due = [&] {
    if (killInJoin && !plain) return QFileInfo(head).size() > RangeDownload::probeSize;
    return bytesBeside() >= killAt;
  };
  QDeadlineTimer limit(veyrun_test::scaledMs(120000));
  while (child.state() != QProcess::NotRunning && !due() && !limit.hasExpired()) {
    child.waitForFinished(1);
  }
  if (child.state() != QProcess::NotRunning) {
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(veyrun_test::scaledMs(10000));
    return ChildEnd::killed;
  }
  return child.readAllStandardOutput().contains("succeeded") ? ChildEnd::succeeded
                                                             : ChildEnd::failed;
}

// Killed at random moments, inside the pieces and inside their join, ranged and plain: no
// file ever stands under the package's name unless it is the whole proven package, and the
// next start completes it.
TEST(RangeDownloadKill, AKilledDownloadNeverLeavesAnUnprovenPackageAndTheNextStartCompletes) {
  const QString expected = md5Of(test::packageBytes(killedSize));
  for (const bool plain : {false, true}) {
    QTemporaryDir folder;
    const QString package = QDir(folder.path()).filePath(packageName);
    int kills = 0;
    for (int round = 0; round < 10; ++round) {
      const bool inJoin = round % 3 == 2;
      const qint64 killAt = QRandomGenerator::global()->bounded(killedSize);
      const ChildEnd end = runChild(folder.path(), plain, killAt, inJoin);
      if (end == ChildEnd::killed) ++kills;
      if (QFile::exists(package)) {
        EXPECT_EQ(test::md5sumOf(package), expected)
            << (plain ? "plain" : "ranged") << " round " << round << " killed at " << killAt;
      }
      EXPECT_NE(end, ChildEnd::failed) << (plain ? "plain" : "ranged") << " round " << round;
      // The package appears whole: the next round downloads it again from nothing.
      if (end == ChildEnd::succeeded) QFile::remove(package);
    }
    std::printf("%s: %d kills of 10 runs\n", plain ? "plain" : "ranged", kills);
    EXPECT_GT(kills, 0);
    EXPECT_EQ(runChild(folder.path(), plain, killedSize * 4, false), ChildEnd::succeeded);
    EXPECT_EQ(test::md5sumOf(package), expected);
    EXPECT_TRUE(test::leftovers(folder.path()).isEmpty())
        << test::leftovers(folder.path()).join(' ').toStdString();
  }
}

// A kill inside the join of a piece's kept bytes and its new ones (the kept file already holds
// both, the new bytes' file is still there): the next start must not append them again.
TEST(RangeDownloadKill, AKillInsideTheJoinOfAPieceIsNotJoinedTwice) {
  QTemporaryDir folder;
  const QString target = QDir(folder.path()).filePath(packageName);
  test::TestFileServer server(test::packageBytes(602));
  const auto spans = RangeDownload::planPieces(602, RangeDownload::probeSize);
  ASSERT_EQ(spans.size(), 2u);
  const QByteArray pieceOne = server.content.mid(spans[0].first, 40);
  const QByteArray newBytes = server.content.mid(spans[0].first + 40, 60);
  ASSERT_TRUE(test::writeFile(target + "temp1_pre", pieceOne + newBytes));
  ASSERT_TRUE(test::writeFile(target + "temp1", newBytes));
  const auto run = runDownload(server.url().toString(), target, md5Of(server.content));
  ASSERT_TRUE(run.result.has_value());
  EXPECT_TRUE(run.succeeded);
  EXPECT_FALSE(run.failed.has_value());
  EXPECT_EQ(test::md5sumOf(target), md5Of(server.content));
}

// A kill after the pieces came whole and before they were joined or the whole was proven: the
// next start fetches only the probe again.
TEST(RangeDownloadKill, PiecesOnDiskWholeAreNotFetchedAgain) {
  QTemporaryDir folder;
  const QString target = QDir(folder.path()).filePath(packageName);
  test::TestFileServer server(test::packageBytes(60000));
  const auto spans = RangeDownload::planPieces(60000, RangeDownload::probeSize);
  ASSERT_EQ(spans.size(), 2u);
  for (int piece = 1; piece <= 2; ++piece) {
    const PieceSpan& span = spans[std::size_t(piece - 1)];
    ASSERT_TRUE(test::writeFile(target + "temp" + QString::number(piece),
                                server.content.mid(span.first, span.end - span.first)));
  }
  // The head as a kill in the join left it.
  ASSERT_TRUE(test::writeFile(target + "temp0", server.content.left(5000)));
  const auto run = runDownload(server.url().toString(), target, md5Of(server.content));
  ASSERT_TRUE(run.succeeded);
  EXPECT_EQ(server.ranges(), QList<QByteArray>{"bytes=0-101"});
  EXPECT_EQ(test::md5sumOf(target), md5Of(server.content));
  EXPECT_TRUE(test::leftovers(folder.path()).isEmpty());
}

}  // namespace
}  // namespace veyrun
