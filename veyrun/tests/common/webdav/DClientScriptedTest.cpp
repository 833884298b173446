#include <ostream>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/webdav/DClient.h"
#include "common/webdav/ScriptedHttpServer.h"
#include "common/webdav/StreamingHttpServer.h"
#include "support/ResidentMemory.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using test::ScriptedHttpServer;

const QByteArray folderOnly =
    R"(<?xml version="1.0"?><D:multistatus xmlns:D="DAV:"><D:response><D:href>/x/</D:href>)"
    R"(<D:propstat><D:prop><D:resourcetype><D:collection/></D:resourcetype></D:prop>)"
    R"(<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>)";

// For a peer that answers every request: its idle limit is never what a test checks, so it is
// one a loaded machine never reaches.
DavSettings answeringPeer() {
  DavSettings settings;
  settings.transferTimeout = test::longWait;
  return settings;
}

// For a peer that falls silent part-way: the idle limit ends the wait; the requests answered
// before still have a generous share of it.
DavSettings fallsSilent() {
  DavSettings settings;
  settings.transferTimeout = test::scaled(std::chrono::seconds(2));
  return settings;
}

TEST(webdavClientScriptedTest, listingSendsTheDepthHeadersAndTheSixProperties) {
  ScriptedHttpServer peer;
  peer.script(ScriptedHttpServer::reply(401, {}, "WWW-Authenticate: Basic realm=\"r\"\r\n"));
  peer.script(ScriptedHttpServer::reply(207, folderOnly));
  DClient dav(peer.url(), "quibex", "quibex", answeringPeer());
  auto listed = test::await(dav.ls("x"));
  ASSERT_TRUE(listed) << listed.error().detail.toStdString();
  EXPECT_TRUE(listed->empty());
  ASSERT_EQ(peer.requests().size(), 2u);
  const auto& request = peer.requests().back();
  EXPECT_EQ(request.method, "PROPFIND");
  EXPECT_EQ(request.target, "/x/");
  EXPECT_EQ(request.headers.value("depth"), "1");
  EXPECT_EQ(request.headers.value("content-type"), "application/xml;charset=UTF-8");
  EXPECT_EQ(request.headers.value("accept"), "application/xml,text/xml");
  EXPECT_EQ(request.headers.value("accept-charset"), "utf-8");
  EXPECT_EQ(request.headers.value("authorization"), "Basic cXVpYmV4OnF1aWJleA==");
  for (const char* prop : {"displayname", "resourcetype", "getcontentlength", "getcontenttype",
                           "getetag", "getlastmodified"}) {
    EXPECT_TRUE(request.body.contains(prop)) << prop;
  }
}

struct StatusCase {
  const char* name;
  QByteArray reply;
  DavError expected;
};

class webdavClientListingStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(webdavClientListingStatusTest, failsWithTheStatusOrAParseError) {
  ScriptedHttpServer peer;
  peer.script(GetParam().reply);
  DClient dav(peer.url(), "quibex", "quibex", answeringPeer());
  auto listed = test::await(dav.ls("/"));
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().code, GetParam().expected) << listed.error().detail.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, webdavClientListingStatusTest,
    ::testing::Values(
        StatusCase{
            "ok200", ScriptedHttpServer::reply(200, folderOnly), {DavErrorKind::response, 200}},
        StatusCase{"notFound", ScriptedHttpServer::reply(404), {DavErrorKind::response, 404}},
        StatusCase{"serverError", ScriptedHttpServer::reply(500), {DavErrorKind::response, 500}},
        StatusCase{"notXml", ScriptedHttpServer::reply(207, "hello"), {DavErrorKind::parse, 207}},
        StatusCase{"truncated",
                   ScriptedHttpServer::reply(207, folderOnly.left(120)),
                   {DavErrorKind::parse, 207}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(webdavClientScriptedTest, redirectIsNotFollowed) {
  ScriptedHttpServer other;
  ScriptedHttpServer peer;
  peer.script(ScriptedHttpServer::reply(302, {}, "Location: " + other.url().toUtf8() + "x/\r\n"));
  DClient dav(peer.url(), "quibex", "quibex", answeringPeer());
  auto listed = test::await(dav.ls("/"));
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().code, (DavError{DavErrorKind::response, 302}));
  QCoreApplication::processEvents();
  EXPECT_TRUE(other.requests().empty());
}

TEST(webdavClientScriptedTest, moveAnswered409MakesTheTargetFoldersAndRetriesOnce) {
  ScriptedHttpServer peer;
  peer.script(ScriptedHttpServer::reply(409));
  peer.script(ScriptedHttpServer::reply(201));
  peer.script(ScriptedHttpServer::reply(201));
  peer.script(ScriptedHttpServer::reply(201));
  DClient dav(peer.url(), "quibex", "quibex", answeringPeer());
  auto moved = test::await(dav.rename("/SN_1/a b", "/SN_2/new/c#d"));
  ASSERT_TRUE(moved) << moved.error().detail.toStdString();
  ASSERT_EQ(peer.requests().size(), 4u);
  const auto& first = peer.requests()[0];
  EXPECT_EQ(first.method, "MOVE");
  EXPECT_EQ(first.target, "/SN_1/a%20b");
  EXPECT_EQ(first.headers.value("destination"), peer.url().toUtf8() + "SN_2/new/c%23d");
  EXPECT_EQ(first.headers.value("overwrite"), "F");
  EXPECT_EQ(peer.requests()[1].method, "MKCOL");
  EXPECT_EQ(peer.requests()[1].target, "/SN_2/");
  EXPECT_EQ(peer.requests()[2].target, "/SN_2/new/");
  EXPECT_EQ(peer.requests()[3].method, "MOVE");
}

class webdavClientBrokenDownloadTest : public ::testing::TestWithParam<bool> {};

// A server that goes silent after the headers, or dies part-way.
TEST_P(webdavClientBrokenDownloadTest, failsInTimeAndLeavesNoTruncatedFile) {
  ScriptedHttpServer peer;
  peer.script(ScriptedHttpServer::reply(200));
  const QByteArray partial = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\npartial";
  if (GetParam()) {
    peer.scriptThenClose(partial);
  } else {
    peer.script(partial);
  }
  QTemporaryDir local;
  const QString target = local.filePath("shot.jpeg");
  {
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  DClient dav(peer.url(), "quibex", "quibex", fallsSilent());
  auto got = test::await(dav.download("/shot.jpeg", target));
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().code.kind, DavErrorKind::network);
  QFile kept(target);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "old");
  EXPECT_EQ(QDir(local.path()).entryList(QDir::Files), QStringList{"shot.jpeg"});
}

INSTANTIATE_TEST_SUITE_P(Peers, webdavClientBrokenDownloadTest, ::testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "killed" : "silent");
                         });

using test::StreamingHttpServer;

constexpr qint64 mebibyte = 1 << 20;
// What the client may grow by while a server sends it 200 MiB: the 16 MiB cap, its buffer's
// last growth step, and the network manager's first request (its thread and backends), which
// a text download makes before its GET.
constexpr qint64 flatGrowth = 64 * mebibyte;

// How a huge answer's body ends.
enum class Framing { announced, chunked, untilClose };

// A multistatus of about 200 MiB: one folder entry repeated.
StreamingHttpServer::Answer hugeListing(Framing framing) {
  const QByteArray entry =
      R"(<D:response><D:href>/x/a-file-with-a-long-name.las</D:href><D:propstat><D:prop>)"
      R"(<D:getcontentlength>1</D:getcontentlength></D:prop>)"
      R"(<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>)";
  return {.status = 207,
          .prefix = R"(<?xml version="1.0"?><D:multistatus xmlns:D="DAV:">)",
          .repeated = entry,
          .repeats = 200 * mebibyte / entry.size(),
          .suffix = "</D:multistatus>",
          .announceLength = framing == Framing::announced,
          .untilClose = framing == Framing::untilClose};
}

StreamingHttpServer::Answer hugeFile(Framing framing) {
  return {.status = 200,
          .repeated = QByteArray(64 * 1024, 'z'),
          .repeats = 200 * 16,
          .announceLength = framing == Framing::announced,
          .untilClose = framing == Framing::untilClose};
}

StreamingHttpServer::Answer hugeFile(bool announceLength) {
  return hugeFile(announceLength ? Framing::announced : Framing::chunked);
}

struct HugeAnswerCase {
  const char* name;
  Framing framing;
  bool listing;  // else a text download
  // Each piece as soon as the last drained: the peer outruns any reader that waits for
  // whole chunks before it counts them.
  StreamingHttpServer::Pace pace = StreamingHttpServer::Pace::millisecond;
  // A server that asks for Digest: the answer comes after the account's second request.
  StreamingHttpServer::Account account = StreamingHttpServer::Account::none;
};

void PrintTo(const HugeAnswerCase& row, std::ostream* out) {
  *out << row.name;
}

class webdavClientHugeAnswerTest : public ::testing::TestWithParam<HugeAnswerCase> {};

TEST_P(webdavClientHugeAnswerTest, anAnswerOverTheLimitFailsWithoutBeingHeld) {
  const bool listing = GetParam().listing;
  StreamingHttpServer peer(
      [&](const QByteArray& method) {
        if (method == "OPTIONS") return StreamingHttpServer::Answer{};
        return listing ? hugeListing(GetParam().framing) : hugeFile(GetParam().framing);
      },
      GetParam().pace, GetParam().account);
  // The peer never stalls; a loaded machine may, and the limit is what this checks, not time.
  DClient dav(peer.url(), "quibex", "quibex", answeringPeer());
  test::ResidentPeak memory;
  const DavError error = listing ? test::await(dav.ls("/x")).error().code
                                 : test::await(dav.downloadToBinaryString("/big.txt")).error().code;
  EXPECT_EQ(error, (DavError{DavErrorKind::tooLarge, listing ? 207 : 200}));
  if (test::residentMemoryShowsWhatIsHeld) {
    EXPECT_LT(memory.growth(), flatGrowth) << memory.growth() / mebibyte << " MiB";
  }
  // The client stopped reading: the server got only a little past the limit out.
  EXPECT_LT(peer.bodyBytesSent(), 64 * mebibyte);
}

constexpr auto unpaced = StreamingHttpServer::Pace::asDrained;
constexpr auto paced = StreamingHttpServer::Pace::millisecond;
constexpr auto digest = StreamingHttpServer::Account::digest;

INSTANTIATE_TEST_SUITE_P(
    Rows, webdavClientHugeAnswerTest,
    ::testing::Values(
        HugeAnswerCase{"listingAnnounced", Framing::announced, true},
        HugeAnswerCase{"listingChunked", Framing::chunked, true},
        HugeAnswerCase{"listingChunkedUnpaced", Framing::chunked, true, unpaced},
        HugeAnswerCase{"listingUntilClose", Framing::untilClose, true},
        HugeAnswerCase{"listingUntilCloseUnpaced", Framing::untilClose, true, unpaced},
        HugeAnswerCase{"textAnnounced", Framing::announced, false},
        HugeAnswerCase{"textChunked", Framing::chunked, false},
        HugeAnswerCase{"textUntilClose", Framing::untilClose, false},
        HugeAnswerCase{"listingDigestAnnounced", Framing::announced, true, paced, digest},
        HugeAnswerCase{"listingDigestChunked", Framing::chunked, true, unpaced, digest},
        HugeAnswerCase{"listingDigestUntilClose", Framing::untilClose, true, unpaced, digest},
        HugeAnswerCase{"textDigestChunked", Framing::chunked, false, unpaced, digest},
        HugeAnswerCase{"textDigestUntilClose", Framing::untilClose, false, unpaced, digest}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(webdavClientScriptedTest, theListingLimitIsASetting) {
  ScriptedHttpServer peer;
  peer.script(ScriptedHttpServer::reply(207, folderOnly));
  peer.script(ScriptedHttpServer::reply(207, folderOnly));
  DavSettings settings = answeringPeer();
  settings.maxAnswerBytes = folderOnly.size();
  DClient exact(peer.url(), "quibex", "quibex", settings);
  EXPECT_TRUE(test::await(exact.ls("x")));
  settings.maxAnswerBytes = folderOnly.size() - 1;
  DClient under(peer.url(), "quibex", "quibex", settings);
  auto listed = test::await(under.ls("x"));
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().code.kind, DavErrorKind::tooLarge);
  EXPECT_TRUE(listed.error().detail.contains(QString::number(folderOnly.size() - 1)))
      << listed.error().detail.toStdString();
}

class webdavClientHugeDownloadTest : public ::testing::TestWithParam<bool> {};

TEST_P(webdavClientHugeDownloadTest, aDownloadStreamsToItsFile) {
  StreamingHttpServer peer([](const QByteArray& method) {
    if (method == "OPTIONS") return StreamingHttpServer::Answer{};
    return hugeFile(GetParam());
  });
  QTemporaryDir local;
  const QString target = local.filePath("cloud.las");
  DClient dav(peer.url(), "quibex", "quibex", answeringPeer());
  test::ResidentPeak memory;
  auto got = test::await(dav.download("/cloud.las", target));
  ASSERT_TRUE(got) << got.error().detail.toStdString();
  if (test::residentMemoryShowsWhatIsHeld) {
    EXPECT_LT(memory.growth(), flatGrowth) << memory.growth() / mebibyte << " MiB";
  }
  EXPECT_EQ(QFileInfo(target).size(), hugeFile(GetParam()).bodyBytes());
  EXPECT_EQ(QDir(local.path()).entryList(QDir::Files), QStringList{"cloud.las"});
}

INSTANTIATE_TEST_SUITE_P(Peers, webdavClientHugeDownloadTest, ::testing::Values(true, false),
                         [](const auto& info) {
                           return std::string(info.param ? "announced" : "chunked");
                         });

TEST(webdavClientScriptedTest, aDownloadAnsweredWithAnotherStatusWritesNothing) {
  StreamingHttpServer peer([](const QByteArray& method) {
    if (method == "OPTIONS") return StreamingHttpServer::Answer{};
    StreamingHttpServer::Answer missing = hugeFile(true);
    missing.status = 404;
    return missing;
  });
  QTemporaryDir local;
  const QString target = local.filePath("cloud.las");
  DClient dav(peer.url(), "quibex", "quibex", answeringPeer());
  auto got = test::await(dav.download("/cloud.las", target));
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().code, (DavError{DavErrorKind::response, 404}));
  EXPECT_TRUE(QDir(local.path()).entryList(QDir::Files).isEmpty());
  EXPECT_LT(peer.bodyBytesSent(), 64 * mebibyte);
}

// A local file of distinct bytes, larger than what one write to the connection moves.
QString packageFile(const QTemporaryDir& local, qsizetype bytes = 3 * mebibyte + 17) {
  const QString path = local.filePath("package.bin");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  QByteArray content(bytes, Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes; ++i) content[i] = char((i * 7 + i / 4096) & 0xff);
  file.write(content);
  return path;
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray basicChallenge = "WWW-Authenticate: Basic realm=\"r\"\r\n";

// A Basic-only server's answers to an upload: the check, first without the account, then the
// parent folder and the PUT.
void scriptBasicUpload(ScriptedHttpServer& peer, const QByteArray& putAnswer) {
  peer.script(ScriptedHttpServer::reply(401, {}, basicChallenge));
  peer.script(ScriptedHttpServer::reply(200));
  peer.script(ScriptedHttpServer::reply(201));
  peer.script(putAnswer);
}

std::vector<QByteArray> methods(const ScriptedHttpServer& peer) {
  std::vector<QByteArray> seen;
  for (const auto& request : peer.requests()) seen.push_back(request.method);
  return seen;
}

const ScriptedHttpServer::Received* lastOf(const ScriptedHttpServer& peer, const char* method) {
  const ScriptedHttpServer::Received* found = nullptr;
  for (const auto& request : peer.requests()) {
    if (request.method == method) found = &request;
  }
  return found;
}

// The listing learnt that the server asks for Basic: the upload's requests carry the account
// from their first one.
TEST(webdavClientScriptedTest, aFileGoesWholeWithTheAccountTheOtherRequestsCarry) {
  ScriptedHttpServer peer;
  peer.script(ScriptedHttpServer::reply(401, {}, basicChallenge));
  peer.script(ScriptedHttpServer::reply(207, folderOnly));
  peer.script(ScriptedHttpServer::reply(200));
  peer.script(ScriptedHttpServer::reply(201));
  peer.script(ScriptedHttpServer::reply(201));
  QTemporaryDir local;
  const QString package = packageFile(local);
  DClient dav(peer.url(), QString::fromUtf8("quibex"), QString::fromUtf8("pässwört"),
              answeringPeer());
  ASSERT_TRUE(test::await(dav.ls("x")));
  qint64 lastDone = -1;
  bool ordered = true;
  auto sent =
      test::await(dav.uploadFile(package, "/OTA/new package.bin", [&](qint64 done, qint64 total) {
        ordered = ordered && done >= lastDone && total == QFileInfo(package).size();
        lastDone = done;
      }));
  ASSERT_TRUE(sent) << sent.error().detail.toStdString();
  const std::vector<QByteArray> expected{"PROPFIND", "PROPFIND", "OPTIONS", "MKCOL", "PUT"};
  ASSERT_EQ(methods(peer), expected);
  const auto& asked = peer.requests()[0];
  const auto& listing = peer.requests()[1];
  const auto& mkcol = peer.requests()[3];
  const auto& put = peer.requests()[4];
  EXPECT_FALSE(asked.headers.contains("authorization"))
      << "the account goes out only once the server asked for it";
  EXPECT_EQ(mkcol.target, "/OTA/");
  EXPECT_EQ(put.target, "/OTA/new%20package.bin");
  EXPECT_EQ(listing.headers.value("authorization"),
            "Basic " + QByteArray("quibex:p\xe4ssw\xf6rt").toBase64());
  for (const auto* request : {&peer.requests()[2], &mkcol, &put}) {
    EXPECT_EQ(request->headers.value("authorization"), listing.headers.value("authorization"))
        << request->method.toStdString();
  }
  EXPECT_EQ(put.headers.value("content-length"), QByteArray::number(QFileInfo(package).size()));
  EXPECT_TRUE(put.body == fileBytes(package)) << "the body differs from the file";
  EXPECT_TRUE(ordered);
  EXPECT_EQ(lastDone, QFileInfo(package).size());
}

// The same requests as the manager sends for an upload, the account once asked for and then
// with every request; a second upload sends it at once.
TEST(webdavClientScriptedTest, uploadsAskTheServerAsBefore) {
  ScriptedHttpServer peer;
  scriptBasicUpload(peer, ScriptedHttpServer::reply(201));
  peer.script(ScriptedHttpServer::reply(200));
  peer.script(ScriptedHttpServer::reply(405));
  peer.script(ScriptedHttpServer::reply(204));
  QTemporaryDir local;
  DClient dav(peer.url(), "quibex", "quibex", answeringPeer());
  ASSERT_TRUE(test::await(dav.uploadFile(packageFile(local), "/OTA/a.bin")));
  ASSERT_TRUE(test::await(dav.uploadFile(packageFile(local), "/OTA/a.bin")));
  const std::vector<QByteArray> expected{"OPTIONS", "OPTIONS", "MKCOL", "PUT",
                                         "OPTIONS", "MKCOL",   "PUT"};
  ASSERT_EQ(methods(peer), expected);
  for (std::size_t i = 1; i < peer.requests().size(); ++i) {
    EXPECT_EQ(peer.requests()[i].headers.value("authorization"), "Basic cXVpYmV4OnF1aWJleA==") << i;
  }
}

TEST(webdavClientScriptedTest, aServerThatAsksForDigestNeverGetsTheAccountInClear) {
  const QByteArray digest =
      "WWW-Authenticate: Digest realm=\"r\", nonce=\"5eed\", qop=\"auth\", algorithm=MD5\r\n";
  ScriptedHttpServer peer;
  peer.script(ScriptedHttpServer::reply(401, {}, digest));
  peer.script(ScriptedHttpServer::reply(200));
  peer.script(ScriptedHttpServer::reply(201));
  peer.script(ScriptedHttpServer::reply(201));
  QTemporaryDir local;
  const QString package = packageFile(local, 200 * 1024);
  DClient dav(peer.url(), "quibex", "quibex", answeringPeer());
  auto sent = test::await(dav.uploadFile(package, "/OTA/p.bin"));
  ASSERT_TRUE(sent) << sent.error().detail.toStdString();
  for (const auto& request : peer.requests()) {
    EXPECT_FALSE(request.headers.value("authorization").startsWith("Basic"))
        << request.method.toStdString();
  }
  const auto* put = lastOf(peer, "PUT");
  ASSERT_TRUE(put);
  EXPECT_EQ(peer.requests().size(), 4u);
  EXPECT_TRUE(put->headers.value("authorization").startsWith("Digest "))
      << put->headers.value("authorization").toStdString();
  EXPECT_TRUE(put->body == fileBytes(package));
}

struct PutStatusCase {
  const char* name;
  int status;
  bool success;
};

class webdavClientPutStatusTest : public ::testing::TestWithParam<PutStatusCase> {};

TEST_P(webdavClientPutStatusTest, onlyTheWrittenStatusesSucceed) {
  ScriptedHttpServer peer;
  scriptBasicUpload(peer, ScriptedHttpServer::reply(GetParam().status, "<html>page</html>"));
  QTemporaryDir local;
  DClient dav(peer.url(), "quibex", "quibex", answeringPeer());
  auto sent = test::await(dav.uploadFile(packageFile(local), "/OTA/p.bin"));
  if (GetParam().success) {
    EXPECT_TRUE(sent) << sent.error().detail.toStdString();
  } else {
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error().code, (DavError{DavErrorKind::response, GetParam().status}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, webdavClientPutStatusTest,
    ::testing::Values(PutStatusCase{"ok", 200, true}, PutStatusCase{"created", 201, true},
                      PutStatusCase{"noContent", 204, true}, PutStatusCase{"moved", 302, false},
                      PutStatusCase{"refused", 401, false}, PutStatusCase{"full", 507, false}),
    [](const auto& info) { return std::string(info.param.name); });

class webdavClientBrokenPutTest : public ::testing::TestWithParam<bool> {};

// A server that stops answering part-way through its head, or drops the connection mid-body.
TEST_P(webdavClientBrokenPutTest, failsInTimeWithANetworkError) {
  ScriptedHttpServer peer;
  peer.script(ScriptedHttpServer::reply(401, {}, basicChallenge));
  peer.script(ScriptedHttpServer::reply(200));
  peer.script(ScriptedHttpServer::reply(201));
  if (GetParam()) {
    peer.scriptCutMidBody();
  } else {
    peer.script("HTTP/1.1 201 Created\r\nContent-Le");
  }
  QTemporaryDir local;
  DClient dav(peer.url(), "quibex", "quibex", fallsSilent());
  auto sent = test::await(dav.uploadFile(packageFile(local), "/OTA/p.bin"));
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().code.kind, DavErrorKind::network) << sent.error().detail.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Peers, webdavClientBrokenPutTest, ::testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "cutMidBody" : "silentHead");
                         });

}  // namespace
}  // namespace veyrun
