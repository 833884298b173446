#include "common/webdav/DClient.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/webdav/ApacheDav.h"
#include "support/FileBytes.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

// Every request of these tests stays on loopback.
DavSettings loopbackOnly() {
  DavSettings settings;
  settings.transferTimeout = std::chrono::milliseconds(5000);
  settings.allowRequest = [](const QUrl& url) {
    const bool loopback = QHostAddress(url.host()).isLoopback();
    EXPECT_TRUE(loopback) << "request to " << url.toString().toStdString();
    return loopback;
  };
  return settings;
}

using test::readAll;

class webdavClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(apache.isRunning()) << apache.errorLog().toStdString();
    folder = apache.makeTestFolder();
  }
  void TearDown() override {
    if (HasFailure()) std::fprintf(stderr, "apache log:\n%s\n", qPrintable(apache.errorLog()));
  }
  // A client whose root is this test's folder.
  std::unique_ptr<DClient> client(const QString& user = "quibex", const QString& pass = "quibex",
                                  const QString& below = {}) {
    return std::make_unique<DClient>(apache.url() + folder + "/" + below, user, pass,
                                     loopbackOnly());
  }
  QString onDisk(const QString& relative = {}) const {
    return QDir(apache.documentRoot()).filePath(folder + "/" + relative);
  }
  void putOnDisk(const QString& relative, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(onDisk(relative)).path());
    QFile file(onDisk(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    apache.handOver(onDisk());
  }
  // What curl, an independent client, gets listed.
  QString curlListing(const QString& path) {
    QProcess curl;
    curl.start("curl", {"-s", "-u", "quibex:quibex", "-X", "PROPFIND", "-H", "Depth: 1",
                        apache.url() + folder + path});
    curl.waitForFinished(veyrun_test::scaledMs(10000));
    return QString::fromUtf8(curl.readAllStandardOutput());
  }

  test::ApacheDav& apache = test::ApacheDav::shared();
  QString folder;
};

std::map<QString, FileInfo> byPath(const std::vector<FileInfo>& entries) {
  std::map<QString, FileInfo> map;
  for (const auto& entry : entries) map[entry.path] = entry;
  return map;
}

TEST_F(webdavClientTest, listsTheRootsFolderAndFile) {
  QDir().mkpath(onDisk("SN_1"));
  putOnDisk("a.txt", "abc");
  auto dav = client();
  auto listed = test::await(dav->ls("/"));
  ASSERT_TRUE(listed) << listed.error().detail.toStdString();
  ASSERT_EQ(listed->size(), 2u);
  auto entries = byPath(*listed);
  ASSERT_TRUE(entries.contains("/SN_1/"));
  EXPECT_TRUE(entries["/SN_1/"].isDirectory());
  EXPECT_EQ(entries["/SN_1/"].name(), "SN_1");
  EXPECT_EQ(entries["/SN_1/"].size, "0");
  ASSERT_TRUE(entries.contains("/a.txt"));
  EXPECT_FALSE(entries["/a.txt"].isDirectory());
  EXPECT_EQ(entries["/a.txt"].size, "3");
  EXPECT_EQ(entries["/a.txt"].contentType, "text/plain");
  EXPECT_EQ(entries["/a.txt"].creationTime.timeSpec(), Qt::UTC);
  EXPECT_NE(entries["/a.txt"].modificationTime, "null");
  EXPECT_TRUE(curlListing("/").contains("a.txt"));

  putOnDisk("SN_1/inner.bin", "12345");
  auto bare = test::await(dav->ls("SN_1"));
  auto slashed = test::await(dav->ls("/SN_1/"));
  ASSERT_TRUE(bare && slashed);
  EXPECT_EQ(*bare, *slashed);
  ASSERT_EQ(bare->size(), 1u);
  EXPECT_EQ(bare->front().path, "/SN_1/inner.bin");
}

TEST_F(webdavClientTest, listingAPlainFileFails) {
  putOnDisk("a.txt", "abc");
  // The folder form "/a.txt/" names nothing on Apache.
  auto listed = test::await(client()->ls("a.txt"));
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().code, (DavError{DavErrorKind::response, 404}));
}

TEST_F(webdavClientTest, mkdirTwiceAndDeletingNothingSucceed) {
  auto dav = client();
  auto first = test::await(dav->mkdir());
  ASSERT_TRUE(first) << first.error().detail.toStdString();
  EXPECT_TRUE(test::await(dav->mkdir()));
  EXPECT_TRUE(QFileInfo(onDisk("OTA")).isDir());
  EXPECT_TRUE(test::await(dav->remove("/missing/thing.txt")));
  putOnDisk("full/deep/x.txt", "x");
  EXPECT_TRUE(test::await(dav->remove("/full")));
  EXPECT_FALSE(QFileInfo::exists(onDisk("full")));
}

TEST_F(webdavClientTest, renameOntoAnExistingFolderFailsAndKeepsBoth) {
  putOnDisk("one/a.txt", "1");
  putOnDisk("two/b.txt", "2");
  auto dav = client();
  auto moved = test::await(dav->rename("/one", "/two"));
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().code, (DavError{DavErrorKind::response, 412}));
  EXPECT_EQ(readAll(onDisk("one/a.txt")), "1");
  EXPECT_EQ(readAll(onDisk("two/b.txt")), "2");
  ASSERT_TRUE(test::await(dav->rename("/one/", "/three/")));
  EXPECT_EQ(readAll(onDisk("three/a.txt")), "1");
  EXPECT_FALSE(QFileInfo::exists(onDisk("one")));
}

TEST_F(webdavClientTest, uploadMakesTheMissingParentFolders) {
  QDir().mkpath(onDisk("SN_1"));
  apache.handOver(onDisk());
  auto dav = client();
  auto put = test::await(dav->upload("payload", "/SN_1/p/q/x.txt"));
  ASSERT_TRUE(put) << put.error().detail.toStdString();
  EXPECT_EQ(readAll(onDisk("SN_1/p/q/x.txt")), "payload");
  // A second write replaces the file.
  ASSERT_TRUE(test::await(dav->write("/SN_1/p/q/x.txt", "again")));
  EXPECT_EQ(readAll(onDisk("SN_1/p/q/x.txt")), "again");
}

class webdavClientNameTest : public webdavClientTest,
                             public ::testing::WithParamInterface<const char*> {};

TEST_P(webdavClientNameTest, nameReachesTheServerExactlyInEveryOperation) {
  const QString name = QString::fromUtf8(GetParam());
  auto dav = client();
  ASSERT_TRUE(test::await(dav->upload("bytes", "/dir " + name + "/" + name)));
  EXPECT_EQ(readAll(onDisk("dir " + name + "/" + name)), "bytes");
  auto listed = test::await(dav->ls("/dir " + name));
  ASSERT_TRUE(listed) << listed.error().detail.toStdString();
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->front().name(), name);
  EXPECT_EQ(listed->front().path, "/dir " + name + "/" + name);
  auto text = test::await(dav->downloadToBinaryString(listed->front().path));
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "bytes");
  ASSERT_TRUE(test::await(dav->rename("/dir " + name, "/moved " + name)));
  EXPECT_EQ(readAll(onDisk("moved " + name + "/" + name)), "bytes");
  ASSERT_TRUE(test::await(dav->remove("/moved " + name + "/" + name)));
  EXPECT_FALSE(QFileInfo::exists(onDisk("moved " + name + "/" + name)));
  EXPECT_TRUE(QFileInfo(onDisk("moved " + name)).isDir());
}

INSTANTIATE_TEST_SUITE_P(Names, webdavClientNameTest,
                         ::testing::Values("a b.txt", "x#1", "what?", "100%", "a+b", "项目 ü",
                                           "%e9%a1%b9"));

TEST_F(webdavClientTest, downloadsWholeFilesAndKeepsTheOldOneOnFailure) {
  putOnDisk("big.bin", QByteArray(3 * 1024 * 1024, 'z'));
  QTemporaryDir local;
  const QString target = local.filePath("big.bin");
  qint64 lastDone = 0;
  qint64 lastTotal = 0;
  auto dav = client();
  auto got = test::await(dav->download("/big.bin", target, [&](qint64 done, qint64 total) {
    lastDone = done;
    lastTotal = total;
  }));
  ASSERT_TRUE(got) << got.error().detail.toStdString();
  EXPECT_EQ(readAll(target), readAll(onDisk("big.bin")));
  EXPECT_EQ(lastDone, 3 * 1024 * 1024);
  EXPECT_EQ(lastTotal, 3 * 1024 * 1024);

  auto missing = test::await(dav->download("/nope.bin", target));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, (DavError{DavErrorKind::response, 404}));
  EXPECT_EQ(readAll(target).size(), 3 * 1024 * 1024) << "the old file stays";
  EXPECT_EQ(QDir(local.path()).entryList(QDir::Files).size(), 1) << "no temporary left";
}

TEST_F(webdavClientTest, textDownloadMustBeUtf8) {
  putOnDisk("good.txt", "项目 ü");
  putOnDisk("bad.txt", QByteArray("\xff\xfe\x80 not text", 12));
  auto dav = client();
  auto good = test::await(dav->downloadToBinaryString("good.txt"));
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, QString::fromUtf8("项目 ü"));
  auto bad = test::await(dav->downloadToBinaryString("bad.txt"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().code.kind, DavErrorKind::encoding);
}

TEST_F(webdavClientTest, uploadFileStreamsWithProgress) {
  QTemporaryDir local;
  const QByteArray bytes(700 * 1024, 'u');
  {
    QFile file(local.filePath("pkg.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  qint64 mostSent = 0;
  qint64 total = 0;
  auto put = test::await(
      client()->uploadFile(local.filePath("pkg.bin"), "/OTA/pkg.bin", [&](qint64 done, qint64 of) {
        mostSent = std::max(mostSent, done);
        total = std::max(total, of);
      }));
  ASSERT_TRUE(put) << put.error().detail.toStdString();
  EXPECT_EQ(readAll(onDisk("OTA/pkg.bin")), bytes);
  EXPECT_EQ(mostSent, bytes.size());
  EXPECT_EQ(total, bytes.size());
  auto missing = test::await(client()->uploadFile(local.filePath("absent"), "/OTA/x"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code.kind, DavErrorKind::file);
}

// Uploads to the real server: one that asks for Digest, and the calibration root that refuses
// bodies above 64 KiB and answers so before the body has gone out.
TEST_F(webdavClientTest, uploadFileReachesADigestServerAndReportsARefusedBody) {
  QTemporaryDir local;
  const QByteArray bytes(1024 * 1024 + 3, 'd');
  {
    QFile file(local.filePath("pkg.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  const QString name = folder + "-pkg.bin";
  DClient digest(apache.url() + "digest/", "quibex", "quibex", loopbackOnly());
  auto put = test::await(digest.uploadFile(local.filePath("pkg.bin"), name));
  ASSERT_TRUE(put) << put.error().detail.toStdString();
  EXPECT_EQ(readAll(QDir(apache.documentRoot()).filePath("digest/" + name)), bytes);

  DClient calibration(QStringLiteral("http://127.0.0.1:%1/").arg(apache.calibrationPort()),
                      "brumqelt4", "brumqelt4", loopbackOnly());
  auto refused = test::await(calibration.uploadFile(local.filePath("pkg.bin"), name));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, (DavError{DavErrorKind::response, 413}))
      << refused.error().detail.toStdString();
}

struct AccountCase {
  const char* name;
  const char* user;
  const char* password;
  const char* below;
  int status;  // 0: success
};

class webdavClientAccountTest : public webdavClientTest,
                                public ::testing::WithParamInterface<AccountCase> {};

TEST_P(webdavClientAccountTest, sendsTheGivenAccountOnceAsTheServerAsks) {
  const AccountCase& row = GetParam();
  const QString root = QString::fromLatin1(row.below);
  DClient dav(apache.url() + root, row.user, row.password, loopbackOnly());
  auto listed = test::await(dav.ls("/"));
  if (row.status == 0) {
    EXPECT_TRUE(listed) << listed.error().detail.toStdString();
  } else {
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error().code, (DavError{DavErrorKind::response, row.status}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, webdavClientAccountTest,
    ::testing::Values(AccountCase{"default", "quibex", "quibex", "", 0},
                      AccountCase{"wrongPassword", "quibex", "wrong", "", 401},
                      AccountCase{"defaultOnCalibration", "quibex", "quibex", "calib/", 401},
                      AccountCase{"calibration", "brumqelt4", "brumqelt4", "calib/", 0},
                      AccountCase{"digest", "quibex", "quibex", "digest/", 0},
                      AccountCase{"digestWrong", "quibex", "nope", "digest/", 401}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(webdavClientNoHostTest, everyOperationFailsAtOnceWithoutSending) {
  int asked = 0;
  DavSettings settings;
  settings.allowRequest = [&](const QUrl&) { return ++asked, false; };
  DClient dav("http://:8080", "quibex", "quibex", settings);
  auto listed = test::await(dav.ls("/"));
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().code.kind, DavErrorKind::network);
  EXPECT_FALSE(test::await(dav.upload("x", "/a")));
  EXPECT_FALSE(test::await(dav.mkdir()));
  EXPECT_FALSE(test::await(dav.remove("/a")));
  EXPECT_FALSE(test::await(dav.rename("/a", "/b")));
  EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace veyrun
