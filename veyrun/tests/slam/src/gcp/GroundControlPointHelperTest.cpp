/*
 * Runs GroundControlPointHelper against a real Apache WebDAV server and checks the file that ends
 * up on disk. A test loads a project, sends updates, and then compares the file's bytes, the load
 * state or the error code. The rule behind most of it is that the helper writes only once it knows
 * what the server holds: a missing file may be created, but one that could not be read must stay
 * untouched. Each test works in its own folder, because the server is shared.
 */
#include "slam/src/gcp/GroundControlPointHelper.h"

#include <sys/stat.h>

#include <limits>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>

#include <gtest/gtest.h>

#include "common/webdav/ApacheDav.h"
#include "slam/src/gcp/GcpFile.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

WebDavSettings loopbackSettings(int port) {
  WebDavSettings settings;
  settings.port = port;
  settings.dav.transferTimeout = std::chrono::milliseconds(3000);
  settings.dav.allowRequest = [](const QUrl& url) { return QHostAddress(url.host()).isLoopback(); };
  return settings;
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  // A file that cannot be opened gives empty bytes, the same as an empty file. A test that must
  // tell the two apart has to ask QFile::exists.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray md5Of(const QString& path) {
  return QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Md5).toHex();
}

// A control-point project on the shared Apache, "/<test folder>/SN_1/<project>/".
class GroundControlPointHelperTest : public ::testing::Test {
 protected:
  // A failed ASSERT here makes GoogleTest skip the test body, so no test runs without a server.
  // handOver comes after mkpath, so the subfolders already exist when the folder is handed over.
  void SetUp() override {
    ASSERT_TRUE(dav.isRunning()) << dav.errorLog().toStdString();
    folder = dav.makeTestFolder();
    // This is the path as the server sees it, with a slash at both ends; onDisk() names the same
    // folder below the document root.
    project = "/" + folder + "/SN_1/2026-12-15-project/";
    ASSERT_TRUE(QDir(dav.documentRoot()).mkpath(folder + "/SN_1/2026-12-15-project"));
    dav.handOver(QDir(dav.documentRoot()).filePath(folder));
  }
  [[nodiscard]] QString onDisk() const {
    return QDir(dav.documentRoot()).filePath(folder + "/SN_1/2026-12-15-project/oriented_gcp.txt");
  }
  // ASSERT_TRUE needs a function returning void, and it leaves only this function, not the calling
  // test. The file is closed before it is handed over, so its bytes are already written by then.
  void putOnDisk(const QByteArray& bytes) const {
    QFile file(onDisk());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    dav.handOver(onDisk());
  }
  // A new helper has loaded nothing yet, so what it returns after a load must have come from the
  // server.
  [[nodiscard]] GroundControlPointHelper makeHelper() const {
    return GroundControlPointHelper("127.0.0.1", loopbackSettings(dav.port()));
  }

  // The tests look for the helper's log lines in the appSupport folder of this member.
  test::TempFolders folders;
  test::ApacheDav& dav = test::ApacheDav::shared();
  QString folder;
  QString project;
};

// The name comes first here, but the file's header line has the projection text first and the name
// second.
const ProjText utm50{"WGS 84 / UTM zone 50N", "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs"};

TEST_F(GroundControlPointHelperTest, threeSavedPointsGiveTheExactFileAndLoadBack) {
  GroundControlPointHelper helper("127.0.0.1", loopbackSettings(dav.port()));
  // A missing file also gives empty data, so only the load state tells "missing", which allows
  // writing, from "unreadable", which does not.
  EXPECT_TRUE(test::await(helper.loadGcpData(project)).isEmpty());
  EXPECT_EQ(helper.loadState(), GcpLoadState::missing);
  // This update carries only the header values and the next ones only a point. Each must leave the
  // rest as it was, or the final file would lack something.
  ASSERT_TRUE(test::await(helper.updateData({.coordinateType = "ENU", .projection = utm50})));
  ASSERT_TRUE(test::await(helper.updateData(
      {.point =
           GcpPoint{.index = 7, .name = "P\t7", .x = 1.5, .y = 2.5, .z = 0, .time = "12.0"}})));
  ASSERT_TRUE(test::await(helper.updateData(
      {.point = GcpPoint{
           .index = 12345, .name = "东", .x = 0.001, .y = 1e21, .z = 1e-7, .time = "null"}})));
  ASSERT_TRUE(test::await(helper.updateData(
      {.point = GcpPoint{.index = 8, .name = "P8", .x = -3, .y = 4, .z = 5, .time = "1.5e-7"}})));

  // The tab in "P\t7" is written as a blank, and the points stand in the order they were saved, so
  // 8 follows 12345.
  const QByteArray expected =
      "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs\tWGS 84 / UTM zone 50N\tENU\n"
      "0007\t1.5\t2.5\t0.0\t12.0\tP 7\n"
      "12345\t0.001\t1e+21\t1e-7\tnull\t东\n"
      "0008\t-3.0\t4.0\t5.0\t1.5e-7\tP8\n";
  EXPECT_EQ(fileBytes(onDisk()), expected);

  // Python reads every written coordinate back to the value that was saved.
  QProcess python;
  // The slice [1:-1] drops the header and the empty piece behind the last newline. Python prints
  // 1e-07 where the file says 1e-7, so the expected output differs in text but not in value.
  python.start("/usr/bin/python3",
               {"-c",
                "import sys\nfor line in open(sys.argv[1], encoding='utf-8').read().split('\\n')"
                "[1:-1]:\n f = line.split('\\t')\n print(int(f[0]), repr(float(f[1])), "
                "repr(float(f[2])), repr(float(f[3])))",
                onDisk()});
  ASSERT_TRUE(python.waitForFinished(veyrun_test::scaledMs(10000)));
  EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()),
            "7 1.5 2.5 0.0\n12345 0.001 1e+21 1e-07\n8 -3.0 4.0 5.0\n")
      << python.readAllStandardError().toStdString();

  // A second helper shares no memory with the first, so this proves that the file alone carries
  // the data.
  GroundControlPointHelper again = makeHelper();
  const GcpData loaded = test::await(again.loadGcpData(project));
  EXPECT_EQ(again.loadState(), GcpLoadState::loaded);
  EXPECT_EQ(loaded.projectionName, utm50.name);
  EXPECT_EQ(loaded.projection, utm50.text);
  EXPECT_EQ(loaded.coordinateType, "ENU");
  ASSERT_EQ(loaded.points.size(), 3u);
  EXPECT_EQ(loaded.points[1].index, 12345);
  EXPECT_EQ(loaded.points[1].y, 1e21);
  EXPECT_EQ(loaded.points[1].name, "东");
}

struct DamageCase {
  const char* name;
  QByteArray bytes;
};

void PrintTo(const DamageCase& row, std::ostream* out) {
  *out << row.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class GcpDamagedFileTest : public GroundControlPointHelperTest,
                           public ::testing::WithParamInterface<DamageCase> {};

// A file that cannot be read is never replaced by the few points entered since.
TEST_P(GcpDamagedFileTest, isNeverOverwrittenUntilALoadSucceeds) {
  putOnDisk(GetParam().bytes);
  // The checksum is taken before the helper touches the file, so that any write shows, even one
  // that keeps the size.
  const QByteArray before = md5Of(onDisk());
  GroundControlPointHelper helper = makeHelper();
  EXPECT_TRUE(test::await(helper.loadGcpData(project)).isEmpty());
  EXPECT_EQ(helper.loadState(), GcpLoadState::unreadable);

  // Point 1 is refused here. Written now, it would replace the damaged file by a file with a
  // single point.
  const auto update = test::await(
      helper.updateData({.point = GcpPoint{.index = 1, .name = "new", .x = 1, .y = 2, .z = 3}}));
  ASSERT_FALSE(update);
  EXPECT_EQ(update.error().code, GcpErrorCode::unreadable);
  // Saving directly must meet the same refusal, not only saving by way of an update.
  const auto save = test::await(helper.saveGcpData(project));
  ASSERT_FALSE(save);
  EXPECT_EQ(save.error().code, GcpErrorCode::unreadable);
  EXPECT_EQ(md5Of(onDisk()), before);
  EXPECT_FALSE(test::logLines(folders.get().appSupport)
                   .filter("E GroundControlPointHelper::saveGcpData")
                   .isEmpty());

  // Once the file reads again, the next update loads it first and keeps its points.
  putOnDisk("p\tn\tXYZ\n0009\t9.0\t9.0\t9.0\t\told\n");
  // No load is called here: the update reads the repaired file itself and then adds its point, so
  // 0009 stays first and 0001 follows it.
  ASSERT_TRUE(test::await(
      helper.updateData({.point = GcpPoint{.index = 1, .name = "new", .x = 1, .y = 2, .z = 3}})));
  EXPECT_EQ(helper.loadState(), GcpLoadState::loaded);
  EXPECT_EQ(fileBytes(onDisk()),
            "p\tn\tXYZ\n0009\t9.0\t9.0\t9.0\t\told\n0001\t1.0\t2.0\t3.0\t\tnew\n");
}

// In notUtf8 the byte c3 opens a two-byte character, but 28 cannot continue one. The other rows
// are valid text that breaks the format.
INSTANTIATE_TEST_SUITE_P(Rows, GcpDamagedFileTest,
                         ::testing::Values(DamageCase{"letterIndex", "p\tn\tt\nA1\t1\t2\t3\n"},
                                           DamageCase{"twoHeaderFields", "p\tn\n0001\t1\t2\t3\n"},
                                           DamageCase{"wordCoordinate", "p\tn\tt\n0001\t1\tx\t3\n"},
                                           DamageCase{"notUtf8",
                                                      "p\tn\tt\n0001\t1\t2\t3\t\t\xc3\x28\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroundControlPointHelperTest, noConnectionCountsAsUnreadableAndNothingIsSent) {
  QTcpServer closed;
  // Port 0 lets the system pick a free port. Closing the server then leaves a port number that
  // refuses connections.
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const int port = closed.serverPort();
  closed.close();
  GroundControlPointHelper helper("127.0.0.1", loopbackSettings(port));
  EXPECT_TRUE(test::await(helper.loadGcpData(project)).isEmpty());
  // A server that cannot be reached must not count as "missing", because then the update below
  // would be allowed to write a new file.
  EXPECT_EQ(helper.loadState(), GcpLoadState::unreadable);
  const auto update = test::await(helper.updateData({.coordinateType = "BLH"}));
  ASSERT_FALSE(update);
  EXPECT_EQ(update.error().code, GcpErrorCode::unreadable);
}

TEST_F(GroundControlPointHelperTest, aFailedWriteReachesTheCallerAndTheLog) {
  putOnDisk("p\tn\tt\n0002\t1.0\t1.0\t1.0\t\tkept\n");
  GroundControlPointHelper helper = makeHelper();
  // The load must succeed while the file is still readable and writable, so that the later error
  // comes from the write and not from the load.
  test::await(helper.loadGcpData(project));
  ASSERT_EQ(helper.loadState(), GcpLoadState::loaded);
  // The server's user may no longer write the file or its folder.
  const QString projectDir = QFileInfo(onDisk()).path();
  // Both modes are needed: 0444 stops writing into the file, and 0555 stops putting a new file in
  // its place.
  ASSERT_EQ(::chmod(QFile::encodeName(onDisk()).constData(), 0444), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(projectDir).constData(), 0555), 0);
  // The folder's mode is set back right after this call, before any ASSERT can end the test and
  // leave a folder that cannot be emptied.
  const auto update = test::await(helper.updateData({.coordinateType = "BLH"}));
  ::chmod(QFile::encodeName(projectDir).constData(), 0755);
  ASSERT_FALSE(update);
  EXPECT_EQ(update.error().code, GcpErrorCode::writeFailed);
  EXPECT_EQ(fileBytes(onDisk()), "p\tn\tt\n0002\t1.0\t1.0\t1.0\t\tkept\n");
  EXPECT_FALSE(test::logLines(folders.get().appSupport)
                   .filter("E GroundControlPointHelper::saveGcpData")
                   .isEmpty());
}

TEST_F(GroundControlPointHelperTest, updatesInQuickSuccessionEndWithTheNewestData) {
  GroundControlPointHelper helper = makeHelper();
  test::await(helper.loadGcpData(project));
  // The updates are started without waiting for one another, so they overlap; the tasks are kept
  // here and awaited afterwards.
  std::vector<QCoro::Task<GcpResult<void>>> pending;
  for (int index = 1; index <= 5; ++index) {
    pending.push_back(helper.updateData(
        {.point =
             GcpPoint{.index = index, .name = QString("P%1").arg(index), .x = double(index)}}));
  }
  // Every caller must be told of success, also those whose data was soon followed by newer data.
  for (auto& task : pending) EXPECT_TRUE(test::await(std::move(task)));
  const auto onServer = GcpFile::parse(fileBytes(onDisk()));
  ASSERT_TRUE(onServer);
  // All five points must be in the file. A late write of an older state would leave fewer, or
  // another point at the end.
  ASSERT_EQ(onServer->points.size(), 5u);
  EXPECT_EQ(onServer->points.back().name, "P5");
}

TEST_F(GroundControlPointHelperTest, aPointThatIsNoFiniteNumberIsRefusedAndNothingWritten) {
  GroundControlPointHelper helper = makeHelper();
  // Loading first rules out an error from the load state, so the refusal can only come from the
  // point.
  test::await(helper.loadGcpData(project));
  for (const double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    const auto update =
        test::await(helper.updateData({.point = GcpPoint{.index = 3, .x = 1, .y = bad, .z = 0}}));
    ASSERT_FALSE(update);
    EXPECT_EQ(update.error().code, GcpErrorCode::invalidPoint);
  }
  // The bad point must stay out of memory as well, since the next save would write it and the
  // parser refuses a file with "inf".
  EXPECT_TRUE(helper.data().points.empty());
  EXPECT_FALSE(QFile::exists(onDisk()));
}

TEST_F(GroundControlPointHelperTest, parametersCarryCoordinatesOnlyForPointsWithData) {
  GroundControlPointHelper helper = makeHelper();
  const std::vector<SlamRecordPoint> recorded{{.name = "a", .index = 7}, {.name = "b", .index = 9}};
  // Before a load the helper cannot know which points have data, so it reports an error instead of
  // empty coordinates.
  const auto early = helper.toGcpParameters(recorded);
  ASSERT_FALSE(early);
  EXPECT_EQ(early.error().code, GcpErrorCode::notLoaded);

  // Points are matched by index: 7 is in the file and 9 is not. The short line gives z = 0.0 for
  // point 7, while point 9 has no coordinates at all, so zero and "no data" stay distinct.
  putOnDisk("p\tn\tt\n7\t1.5\t2.5\n");
  test::await(helper.loadGcpData(project));
  const auto parameters = helper.toGcpParameters(recorded);
  ASSERT_TRUE(parameters);
  ASSERT_EQ(parameters->size(), 2u);
  EXPECT_EQ((*parameters)[0].recordPoint.name, "a");
  EXPECT_EQ((*parameters)[0].x, 1.5);
  EXPECT_EQ((*parameters)[0].z, 0.0);
  EXPECT_EQ((*parameters)[1].x, std::nullopt);
  EXPECT_EQ((*parameters)[1].y, std::nullopt);
  EXPECT_EQ((*parameters)[1].z, std::nullopt);
}

}  // namespace
}  // namespace veyrun
