/*
 * Drives the download against a local file server that misbehaves on demand, and checks both what
 * lands on disk and which byte ranges were asked for. A test sets the server's content and faults,
 * runDownload makes one attempt, and the recorded requests and the files in the test's folder are
 * examined afterwards. The result holds an error when an attempt ends before a package is joined,
 * while succeeded and failed tell how the digest check went. Piece files named after the target
 * carry bytes from a broken attempt to the next, so some tests run several attempts on one target.
 */
#include "common/range_download/RangeDownload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/range_download/DownloadFixture.h"
#include "common/range_download/TestFileServer.h"
#include "support/FileBytes.h"

namespace veyrun {
namespace {

using test::md5Of;
using test::md5sumOf;
using test::runDownload;

struct PlanCase {
  qint64 total;
  // Spans are half-open: end is the first byte outside the piece, so {102, 204} holds 102 bytes.
  std::vector<PieceSpan> pieces;
};

// The plan covers what follows the first 102 bytes, cut into two halves unless a half would be
// shorter than 102. A total of 410 leaves 308, giving two pieces of 154. A total of 252 leaves
// 150, so the first piece takes 102 and the second the last 48. A total of 204 leaves exactly 102,
// which stays one piece.
TEST(RangeDownloadPlan, SplitsTheRestIntoPiecesThatNeverRunPastTheEnd) {
  const std::vector<PlanCase> cases{
      {1, {}},
      {101, {}},
      {102, {}},
      {103, {{102, 103}}},
      {150, {{102, 150}}},
      {204, {{102, 204}}},
      {205, {{102, 204}, {204, 205}}},
      {252, {{102, 204}, {204, 252}}},  // 150 reserved bytes
      {602, {{102, 352}, {352, 602}}},  // 500 reserved bytes
      {410, {{102, 256}, {256, 410}}},
  };
  for (const auto& c : cases) {
    // The start is capped at the total, because a file shorter than 102 bytes is whole after the
    // first request: total 1 starts at 1 and leaves nothing to split.
    EXPECT_EQ(RangeDownload::planPieces(c.total, std::min<qint64>(c.total, 102)), c.pieces)
        << "total " << c.total;
  }
}

// Googletest builds a new fixture for each test, so piece files cannot pass from one test to
// another. Within a test the folder stays, which the resume tests depend on.
class RangeDownloadTest : public ::testing::Test {
 protected:
  QString target(const QString& name = QStringLiteral("pellar_ota_v2.bin")) const {
    return QDir(folder.path()).filePath(name);
  }
  QTemporaryDir folder;
};

TEST_F(RangeDownloadTest, EverySizeArrivesWholeAndProvenWithNoPieceFileLeft) {
  // The sizes sit on the plan's edges: up to 102 needs no piece, 103 to 204 needs one, and from
  // 205 on there are two.
  for (const qint64 size : {1, 101, 102, 103, 150, 204, 205, 602, 3 * 1024 * 1024 + 17}) {
    test::TestFileServer server(test::packageBytes(size));
    ASSERT_TRUE(server.isListening());
    const QString path = target(QStringLiteral("size_%1.bin").arg(size));
    const auto run = runDownload(server.url().toString(), path, md5Of(server.content));
    ASSERT_TRUE(run.result.has_value()) << "size " << size;
    EXPECT_TRUE(run.succeeded) << "size " << size;
    EXPECT_FALSE(run.failed.has_value());
    EXPECT_EQ(md5sumOf(path), md5Of(server.content)) << "size " << size;
    EXPECT_EQ(QFileInfo(path).size(), size);
    // The first request names 102 bytes whatever the size is, since the total is not known yet.
    // For the 1-byte file the server cuts the end back to byte 0.
    EXPECT_EQ(server.requests.front().range, "bytes=0-101");
    EXPECT_TRUE(test::leftovers(folder.path()).isEmpty())
        << test::leftovers(folder.path()).join(' ').toStdString();
  }
}

struct WireCase {
  qint64 total;
  // These exclude the probe and are in sorted order. The last byte in a range header is inclusive,
  // so the span {102, 352} goes out as bytes=102-351.
  QList<QByteArray> pieceRanges;
};

TEST_F(RangeDownloadTest, AsksForTheProbeThenThePiecesOfThePlan) {
  const std::vector<WireCase> cases{
      {602, {"bytes=102-351", "bytes=352-601"}},
      {252, {"bytes=102-203", "bytes=204-251"}},
      {150, {"bytes=102-149"}},
      {80, {}},
  };
  for (const auto& c : cases) {
    test::TestFileServer server(test::packageBytes(c.total));
    const auto run = runDownload(server.url().toString(), target(), md5Of(server.content));
    ASSERT_TRUE(run.succeeded) << "total " << c.total;
    auto seen = server.ranges();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.takeFirst(), "bytes=0-101");
    // The order in which the two piece requests reach the server is not part of the promise.
    // Sorting as text works here because the offsets in a row all have three digits.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, c.pieceRanges) << "total " << c.total;
  }
}

TEST_F(RangeDownloadTest, ProgressNeverGoesBackAndEndsAtTheTotal) {
  test::TestFileServer server(test::packageBytes(2 * 1024 * 1024 + 5));
  const auto run = runDownload(server.url().toString(), target(), md5Of(server.content));
  ASSERT_TRUE(run.succeeded);
  ASSERT_FALSE(run.progress.empty());
  // Each entry pairs the bytes received with the total. Equal neighbours are allowed, a smaller
  // count is not.
  for (std::size_t i = 1; i < run.progress.size(); ++i) {
    EXPECT_GE(run.progress[i].first, run.progress[i - 1].first);
  }
  EXPECT_EQ(run.progress.back().first, server.content.size());
  EXPECT_EQ(run.progress.back().second, server.content.size());
}

TEST_F(RangeDownloadTest, AServerWithoutRangesGetsOnePlainDownloadAndNoProbeFileStays) {
  test::TestFileServer server(test::packageBytes(70000));
  // The server now answers the probe with 200 and the whole body, so the client has to notice the
  // status and ask again without a range header.
  server.honourRange = false;
  const auto run = runDownload(server.url().toString(), target(), md5Of(server.content));
  ASSERT_TRUE(run.result.has_value());
  EXPECT_TRUE(run.succeeded);
  EXPECT_EQ(md5sumOf(target()), md5Of(server.content));
  ASSERT_EQ(server.requests.size(), 2u);
  EXPECT_EQ(server.requests[0].range, "bytes=0-101");
  EXPECT_TRUE(server.requests[1].range.isEmpty());
  EXPECT_TRUE(test::leftovers(folder.path()).isEmpty());
}

TEST_F(RangeDownloadTest, AnEmptyDigestFailsAtOnceWithoutARequest) {
  test::TestFileServer server(test::packageBytes(500));
  const auto run = runDownload(server.url().toString(), target(), QString());
  ASSERT_FALSE(run.result.has_value());
  EXPECT_TRUE(isDigestFault(run.result.error()));
  EXPECT_EQ(downloadFaultText(run.result.error()), QStringLiteral("md5 校验异常"));
  EXPECT_FALSE(run.succeeded);
  // A download refused before it starts is told through the result alone; failed stays unset,
  // unlike after a digest mismatch.
  EXPECT_FALSE(run.failed.has_value());
  EXPECT_TRUE(server.requests.empty());
}

TEST_F(RangeDownloadTest, AProbeAnswerWithoutUsableLengthsFailsBeforeAnyPiece) {
  struct HeaderCase {
    const char* name;
    test::ServeFault fault;
  };
  const std::vector<HeaderCase> cases{
      {"no content-range", {.contentRange = QByteArray()}},
      {"malformed content-range", {.contentRange = QByteArray("bytes 0-101")}},
      {"unknown total", {.contentRange = QByteArray("bytes 0-101/*")}},
      {"letters in total", {.contentRange = QByteArray("bytes 0-101/60x")}},
      {"no content-length", {.omitContentLength = true}},
  };
  for (const auto& c : cases) {
    test::TestFileServer server(test::packageBytes(600));
    // Only the probe is spoiled. A piece request would be served well and recorded, so the count
    // of one request below shows that none was sent.
    server.faultFor = [&c](const test::SeenRequest& request) {
      return request.range == "bytes=0-101" ? c.fault : test::ServeFault{};
    };
    const auto run = runDownload(server.url().toString(), target(), md5Of(server.content));
    ASSERT_FALSE(run.result.has_value()) << c.name;
    EXPECT_FALSE(isDigestFault(run.result.error())) << c.name;
    EXPECT_FALSE(downloadFaultText(run.result.error()).isEmpty());
    EXPECT_EQ(server.requests.size(), 1u) << c.name;
    EXPECT_FALSE(run.succeeded);
  }
}

TEST_F(RangeDownloadTest, ALeftoverPieceResumesAfterItsBytesAndIsJoinedAgain) {
  test::TestFileServer server(test::packageBytes(602));
  // The file temp1 belongs to the first span, {102, 352}. With 40 bytes already there the request
  // must start at 102 + 40 = 142 and still end at 351.
  ASSERT_TRUE(test::writeFile(target() + "temp1", server.content.mid(102, 40)));
  const auto run = runDownload(server.url().toString(), target(), md5Of(server.content));
  ASSERT_TRUE(run.succeeded);
  EXPECT_TRUE(server.ranges().contains("bytes=142-351")) << server.ranges().join(' ').toStdString();
  EXPECT_EQ(md5sumOf(target()), md5Of(server.content));
  EXPECT_TRUE(test::leftovers(folder.path()).isEmpty());
}

TEST_F(RangeDownloadTest, ALeftoverPieceCoveringItsWholeRangeIsFetchedAgain) {
  test::TestFileServer server(test::packageBytes(602));
  // The first span is 250 bytes long, so a file of 300 leaves no range to ask for and cannot be
  // trusted as that piece. The filler differs from the served bytes, so keeping any of it would
  // break the digest.
  ASSERT_TRUE(test::writeFile(target() + "temp1", QByteArray(300, 'x')));
  const auto run = runDownload(server.url().toString(), target(), md5Of(server.content));
  ASSERT_TRUE(run.succeeded);
  EXPECT_TRUE(server.ranges().contains("bytes=102-351"));
  EXPECT_EQ(md5sumOf(target()), md5Of(server.content));
}

TEST_F(RangeDownloadTest, ADropInPieceTwoKeepsItsBytesAndTheNextAttemptResumesPastThem) {
  const qint64 size = 50 * 1024 * 1024;
  test::TestFileServer server(test::packageBytes(size));
  const auto spans = RangeDownload::planPieces(size, 102);
  ASSERT_EQ(spans.size(), 2u);
  // The span's end is exclusive and the header's last byte inclusive, hence size - 1. The text
  // must equal the client's header exactly or the fault never fires.
  const QByteArray pieceTwo =
      "bytes=" + QByteArray::number(spans[1].first) + "-" + QByteArray::number(size - 1);
  const qint64 dropAfter = 3 * 1024 * 1024;
  server.faultFor = [&](const test::SeenRequest& request) {
    return request.range == pieceTwo ? test::ServeFault{.closeAfter = dropAfter}
                                     : test::ServeFault{};
  };
  const auto first = runDownload(server.url().toString(), target(), md5Of(server.content));
  ASSERT_FALSE(first.result.has_value());
  EXPECT_FALSE(first.succeeded);
  // The target appears only once the pieces are joined, so a broken attempt leaves piece files and
  // no package.
  EXPECT_FALSE(QFile::exists(target()));
  EXPECT_FALSE(test::leftovers(folder.path()).isEmpty());
  EXPECT_EQ(QFileInfo(target() + "temp2").size(), dropAfter);

  // An empty function serves every request well, and clearing the record makes the ranges checked
  // below those of the second attempt alone.
  server.faultFor = {};
  server.requests.clear();
  const auto second = runDownload(server.url().toString(), target(), md5Of(server.content));
  ASSERT_TRUE(second.result.has_value());
  EXPECT_TRUE(second.succeeded);
  // The resumed request skips the 3145728 bytes kept in temp2 but ends at the same last byte as
  // before.
  const QByteArray resumed = "bytes=" + QByteArray::number(spans[1].first + dropAfter) + "-" +
                             QByteArray::number(size - 1);
  EXPECT_TRUE(server.ranges().contains(resumed)) << server.ranges().join(' ').toStdString();
  EXPECT_EQ(md5sumOf(target()), md5Of(server.content));
  EXPECT_TRUE(test::leftovers(folder.path()).isEmpty());
}

// Both pieces fall silent with their links open, the first after 500 bytes and the second before
// any, so only the inactivity limit can end the attempt. The connect limit is far longer, which
// keeps the two apart.
TEST_F(RangeDownloadTest, AStallEndsTheAttemptAtTheInactivityTimeAndKeepsThePieces) {
  test::TestFileServer server(test::packageBytes(4000));
  const auto spans = RangeDownload::planPieces(4000, 102);
  server.faultFor = [&](const test::SeenRequest& request) {
    if (request.range.startsWith("bytes=" + QByteArray::number(spans[0].first))) {
      return test::ServeFault{.stallAfter = 500};
    }
    if (request.range.startsWith("bytes=" + QByteArray::number(spans[1].first))) {
      return test::ServeFault{.stallAfter = 0};
    }
    return test::ServeFault{};
  };
  const auto run = runDownload(server.url().toString(), target(), md5Of(server.content),
                               TransferTimeouts{.connect = std::chrono::milliseconds(5000),
                                                .inactivity = std::chrono::milliseconds(300)});
  ASSERT_FALSE(run.result.has_value());
  // The fault can be of more than one kind, and get_if gives null for another kind, so the pointer
  // is checked before its timeout kind is read.
  const auto* transfer = std::get_if<TransferError>(&run.result.error());
  ASSERT_NE(transfer, nullptr);
  EXPECT_EQ(transfer->kind, TransferErrorKind::timeout);
  // Bytes that arrived before the silence must already be on disk, or the next attempt would have
  // nothing to resume from.
  EXPECT_EQ(QFileInfo(target() + "temp1").size(), 500);
}

TEST_F(RangeDownloadTest, AnErrorStatusForAPieceFailsAndKeepsThePieceFiles) {
  for (const int status : {416, 500}) {
    test::TestFileServer server(test::packageBytes(4000));
    const auto spans = RangeDownload::planPieces(4000, 102);
    // The planned second span ends at 4000, so its request ends at byte 3999. The probe and the
    // first piece are served normally.
    const QByteArray refused = "bytes=" + QByteArray::number(spans[1].first) + "-3999";
    server.faultFor = [&](const test::SeenRequest& request) {
      return request.range == refused ? test::ServeFault{.status = status} : test::ServeFault{};
    };
    const auto run = runDownload(server.url().toString(), target(), md5Of(server.content));
    ASSERT_FALSE(run.result.has_value()) << status;
    EXPECT_FALSE(run.succeeded);
    EXPECT_TRUE(QFile::exists(target() + "temp0"));
    EXPECT_TRUE(QFile::exists(target() + "temp1"));
    // The refusal's own body is not taken for the piece's bytes.
    EXPECT_EQ(QFileInfo(target() + "temp2").size(), 0) << status;
    // Both statuses use the same folder and target. Pieces kept from the 416 round would otherwise
    // be resumed in the 500 round and change what it asks for.
    for (const auto& name : test::leftovers(folder.path())) QFile::remove(folder.filePath(name));
  }
}

// Piece files do not record which version of the package they came from, so only the digest can
// reveal a mixture. The three attempts leave old bytes behind, join them to new ones, and then
// start clean.
TEST_F(RangeDownloadTest, AFileReplacedBetweenAttemptsFailsItsDigestIsDeletedAndThenComesFresh) {
  const qint64 size = 300000;
  test::TestFileServer server(test::packageBytes(size, 1));
  const auto spans = RangeDownload::planPieces(size, 102);
  const QByteArray pieceOne = "bytes=102-" + QByteArray::number(spans[0].end - 1);
  server.faultFor = [&](const test::SeenRequest& request) {
    return request.range == pieceOne ? test::ServeFault{.closeAfter = 1000} : test::ServeFault{};
  };
  const QString oldMd5 = md5Of(server.content);
  ASSERT_FALSE(runDownload(server.url().toString(), target(), oldMd5).result.has_value());

  // The size stays the same and only the bytes change, so the lengths give no hint that the kept
  // 1000 bytes are out of date.
  server.content = test::packageBytes(size, 2);
  server.faultFor = {};
  const QString newMd5 = md5Of(server.content);
  const auto mixed = runDownload(server.url().toString(), target(), newMd5);
  // The transfer itself completed, so the result has a value; the mismatch is told through failed.
  ASSERT_TRUE(mixed.result.has_value());
  EXPECT_FALSE(mixed.succeeded);
  ASSERT_TRUE(mixed.failed.has_value());
  EXPECT_TRUE(isDigestFault(*mixed.failed));
  EXPECT_FALSE(QFile::exists(target()));

  // This passes only if the digest failure left no old bytes to resume from. Otherwise each later
  // attempt would build the same mixture again.
  const auto fresh = runDownload(server.url().toString(), target(), newMd5);
  EXPECT_TRUE(fresh.succeeded);
  EXPECT_EQ(md5sumOf(target()), newMd5);
}

// Every byte arrives as served and only the expected digest differs, so the deletion must come
// from the check after joining.
TEST_F(RangeDownloadTest, AWrongDigestDeletesThePackageAndReportsTheDigestFault) {
  test::TestFileServer server(test::packageBytes(900));
  const auto run = runDownload(server.url().toString(), target(), md5Of("something else"));
  ASSERT_TRUE(run.result.has_value());
  ASSERT_TRUE(run.failed.has_value());
  EXPECT_TRUE(isDigestFault(*run.failed));
  EXPECT_FALSE(run.succeeded);
  EXPECT_FALSE(QFile::exists(target()));
}

// The old package is shorter than the new one and has other bytes, so comparing the whole content
// shows that nothing of it was kept or added to.
TEST_F(RangeDownloadTest, APackageLeftByAnEarlierAttemptIsReplaced) {
  test::TestFileServer server(test::packageBytes(5000));
  ASSERT_TRUE(test::writeFile(target(), "an older package"));
  const auto run = runDownload(server.url().toString(), target(), md5Of(server.content));
  EXPECT_TRUE(run.succeeded);
  EXPECT_EQ(test::readAll(target()), server.content);
}

TEST_F(RangeDownloadTest, AServerThatIsNotThereFailsTheDownload) {
  // Listening once and closing yields a port where a connection should be refused.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const QString url = QStringLiteral("http://127.0.0.1:%1/p.bin").arg(closed.serverPort());
  closed.close();
  // The digest must not be empty, or the attempt would fail before it tried to connect.
  const auto run = runDownload(url, target(), md5Of("x"));
  ASSERT_FALSE(run.result.has_value());
  EXPECT_FALSE(run.succeeded);
  EXPECT_FALSE(run.failed.has_value());
}

}  // namespace
}  // namespace veyrun
