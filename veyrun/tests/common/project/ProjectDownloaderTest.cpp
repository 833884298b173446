/*
 * Runs ProjectDownloader against three kinds of file service: a real Apache with WebDAV, a peer
 * that plays back queued replies, and a small server whose folder trees go on far past the limits.
 * A pass begins with init for a scanner and an account, takes the known records through
 * setProjects where a test needs them, lists the scanner with getAll, and stores or renames with
 * download. The fixtures share one store file per test, and much of the outcome is read back with
 * the sqlite3 tool, Python or Qt's file classes, so the downloader does not vouch for itself.
 * Scripted replies are used up in order, which makes those tests depend on the exact sequence of
 * requests.
 */
#include "common/project/ProjectDownloader.h"

#include <utime.h>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include "common/database/DatabaseType.h"
#include "common/database/ObjectStore.h"
#include "common/database/RealmDatabase.h"
#include "common/support/SqliteShell.h"
#include "common/webdav/ApacheDav.h"
#include "common/webdav/ScriptedHttpServer.h"
#include "model/project/ProjectFile.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

// The identifiers differ in their first eight characters and contain letters, so turning one into
// upper case gives a different text. The first test relies on that for idC.
constexpr const char* idA = "aaaaaaaa-1111-2222-3333-444444444444";
constexpr const char* idB = "bbbbbbbb-1111-2222-3333-444444444444";
constexpr const char* idC = "cccccccc-1111-2222-3333-444444444444";
constexpr const char* idD = "dddddddd-1111-2222-3333-444444444444";
constexpr const char* idE = "eeeeeeee-1111-2222-3333-444444444444";
// The account the tests work for. Records are kept per account, so a record with another number is
// somebody else's even when its projectId is the same.
constexpr const char* phone = "+8613800000000";

// With no current scanner to fall back on, the address has to come from the DownloadScanner given
// to init.
class NoScanner final : public WebDavScannerSource {
 public:
  std::optional<WebDavScanner> currentScanner() const override { return std::nullopt; }
};

// One row of the store as the sqlite3 tool reads it.
struct StoredRow {
  QString projectId, sortieId, name, deviceSn, userPhone, createdAt, updatedAt;
  qint64 size = 0;
  qint64 fileNum = 0;
  // The project's file tree as JSON text, which the tests parse again to look into nested folders.
  QString fileList;
};

// Bytes and files below a folder of Apache's disk, as Python's os.walk counts them.
std::pair<qint64, qint64> diskFigures(const QString& folder) {
  // Counting with a separate program keeps the expected figures independent of Qt and of the code
  // under test. Folders add neither bytes nor count here, so the stored fileNum has to be a number
  // of files.
  QProcess python;
  python.start("/usr/bin/python3",
               {"-c",
                "import os,sys\ns=n=0\nfor r,d,f in os.walk(sys.argv[1]):\n for x in f:\n"
                "  s+=os.path.getsize(os.path.join(r,x)); n+=1\nprint(s, n)",
                folder});
  python.waitForFinished(veyrun_test::scaledMs(10000));
  // If Python prints nothing, the split leaves one empty string and value(1) gives another, so
  // both figures become 0 and the caller's comparison fails instead of reading out of range.
  const QStringList figures =
      QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(' ');
  return {figures.value(0).toLongLong(), figures.value(1).toLongLong()};
}

// Gives the modification time in the text form the store uses for createdAt. The fraction of a
// second is cut off because the HTTP date a WebDAV server sends has whole seconds, and UTC keeps
// the result independent of the machine's time zone.
QString diskTimeUtc(const QString& path) {
  QProcess python;
  python.start("/usr/bin/python3",
               {"-c",
                "import os,sys,datetime\nt=os.stat(sys.argv[1]).st_mtime\n"
                "print(datetime.datetime.fromtimestamp(int(t), datetime.timezone.utc)"
                ".strftime('%Y-%m-%d %H:%M:%S'))",
                path});
  python.waitForFinished(veyrun_test::scaledMs(10000));
  return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// The first match wins. Without a match the empty object makes later lookups undefined, so a
// missing entry shows up as a failed expectation further on.
QJsonObject entryNamed(const QJsonArray& list, const QString& name) {
  for (const QJsonValue& entry : list) {
    if (entry["fileName"] == name) return entry.toObject();
  }
  return {};
}

// A scripted multistatus entry; a folder's href ends with "/".
QByteArray davEntry(const QByteArray& href, qint64 size = 0, bool withTime = true) {
  QByteArray prop;
  // The trailing slash alone decides between folder and file. For a folder the size argument is
  // ignored and no content length is sent.
  if (href.endsWith('/')) {
    prop += "<D:resourcetype><D:collection/></D:resourcetype>";
  } else {
    prop += "<D:resourcetype/><D:getcontentlength>" + QByteArray::number(size) +
            "</D:getcontentlength>";
  }
  // Without a modification time the entry still has its creation date, as some servers send.
  prop += withTime ? "<D:getlastmodified>Tue, 15 Dec 2026 10:00:00 GMT</D:getlastmodified>"
                   : "<D:creationdate>2026-12-15T10:00:00Z</D:creationdate>";
  return "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop>" + prop +
         "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
}

// Builds the 207 answer to a listing of one level. The folder itself comes first, as a WebDAV
// server lists it, so the downloader has to leave that entry out of the children.
QByteArray listing(const QByteArray& folder, const QList<QByteArray>& entries) {
  QByteArray body = R"(<?xml version="1.0"?><D:multistatus xmlns:D="DAV:">)" + davEntry(folder);
  for (const QByteArray& entry : entries) body += entry;
  body += "</D:multistatus>";
  return test::ScriptedHttpServer::reply(207, body, "Content-Type: text/xml\r\n");
}

// The timeout bounds how long a stalled reply can hold a test. The counter is optional and is held
// by pointer, so it has to outlive the downloader that receives these settings.
WebDavSettings loopbackSettings(int port,
                                std::chrono::milliseconds timeout = std::chrono::seconds(5),
                                int* requests = nullptr) {
  WebDavSettings settings;
  settings.port = port;
  settings.dav.transferTimeout = timeout;
  settings.dav.allowRequest = [requests](const QUrl& url) {
    // Counted before the address is judged, so a request that is then refused still shows in the
    // figure.
    if (requests) ++*requests;
    return QHostAddress(url.host()).isLoopback();
  };
  return settings;
}

class ProjectDownloaderTest : public ::testing::Test {
 protected:
  // The store is a real file, and storedRows opens the same path with the sqlite3 tool. Fixtures
  // that override this must call it first.
  void SetUp() override {
    auto opened = ObjectStore::open(folders.path("default.realm"),
                                    RealmDatabase::schemaOf(DatabaseType::Local));
    ASSERT_TRUE(opened);
    store = *opened;
  }

  // The callbacks reach the fixture through this, so the downloader must not outlive the test. The
  // store is handed out as a shared pointer whenever the downloader asks for it.
  [[nodiscard]] std::unique_ptr<ProjectDownloader> makeDownloader(WebDavSettings settings) {
    return std::make_unique<ProjectDownloader>(
        ProjectDownloaderDeps{.scanners = scanners,
                              .webDav = std::move(settings),
                              .store = [this] { return store; },
                              .userPhone = [] { return QString(phone); },
                              .cacheFolder = folders.get().temporary});
  }
  // Each scanner made here has the same serial and address, so tests vary just the model. The
  // expectations on deviceSn depend on this serial.
  [[nodiscard]] static DownloadScanner scanner(SlamDeviceType type, int = 0) {
    return {.type = type, .sn = QString("SN-EMU-1"), .ip = "127.0.0.1"};
  }

  // The store's rows as the sqlite3 tool reads them, by projectId.
  [[nodiscard]] std::map<QString, StoredRow> storedRows() const {
    // Each row comes back as one JSON object on one line. JSON escapes line breaks inside strings,
    // so splitting the output at newlines cannot cut a row in two, whatever characters a project
    // name holds.
    const auto shell = test::sqliteShell(
        folders.path("default.realm"),
        "SELECT json_object('p', projectId, 's', sortieId, 'n', name, 'd', deviceSn, 'u', "
        "userPhone, 'c', projectCreatedAt, 'a', projectUpdatedAt, 'z', size, 'f', fileNum, "
        "'l', fileList) FROM Project;");
    std::map<QString, StoredRow> rows;
    for (const QString& line : shell.out.split('\n', Qt::SkipEmptyParts)) {
      const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
      // The key is the projectId, so two accounts' records of one project would fall together
      // here. Tests where that matters go through records() instead. The numbers pass through a
      // double, which is exact up to 2 to the power of 53.
      rows[o["p"].toString()] = {o["p"].toString(),         o["s"].toString(),
                                 o["n"].toString(),         o["d"].toString(),
                                 o["u"].toString(),         o["c"].toString(),
                                 o["a"].toString(),         qint64(o["z"].toDouble()),
                                 qint64(o["f"].toDouble()), o["l"].toString()};
    }
    return rows;
  }
  void addLocal(Project project) {
    // A failed ASSERT in a helper leaves the helper but not the test, so the test body goes on and
    // the failure is still recorded.
    ASSERT_TRUE(store->write([&](StoreWriter& writer) { return writer.put(project); }));
  }
  // Records marked as deleted are included, which the test with a deleted project counts on.
  [[nodiscard]] std::vector<Project> records() const { return store->all<Project>().value(); }

  // Declared before the store so that it is destroyed after it: the fixture lets go of the
  // database before its folder goes away.
  test::TempFolders folders;
  NoScanner scanners;
  std::shared_ptr<ObjectStore> store;
};

// Each test has an Apache of its own: the downloader reads the server's root, so what one test
// leaves there must not reach the next, however the tests are run.
class ProjectDownloaderDavTest : public ProjectDownloaderTest {
 protected:
  // The store has to be open before a downloader is made, and Apache must be up before a file is
  // put on its disk, so both are checked before the test body starts.
  void SetUp() override {
    ProjectDownloaderTest::SetUp();
    ASSERT_TRUE(dav.isRunning()) << dav.errorLog().toStdString();
  }
  [[nodiscard]] QString onDisk(const QString& path) const {
    return QDir(dav.documentRoot()).filePath(path);
  }
  // Creates the parent folders as needed. The file is closed when it goes out of scope, so its
  // bytes are on the disk by the time the helper returns.
  void put(const QString& path, const QByteArray& bytes) const {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(onDisk(path)).path()));
    QFile file(onDisk(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  void folder(const QString& path) const { ASSERT_TRUE(QDir().mkpath(onDisk(path))); }
  // Takes names from the top of the document root. The tests call it once their files are in
  // place, before the first request.
  void handOver(const QStringList& tops) const {
    for (const QString& top : tops) dav.handOver(onDisk(top));
  }
  [[nodiscard]] std::unique_ptr<ProjectDownloader> davDownloader(int* requests = nullptr) {
    return makeDownloader(loopbackSettings(dav.port(), std::chrono::seconds(5), requests));
  }
  static void printRow(const StoredRow& row, std::pair<qint64, qint64> disk) {
    std::cout << "stored " << row.projectId.toStdString() << " sortie "
              << row.sortieId.toStdString() << " name '" << row.name.toStdString() << "' size "
              << row.size << " fileNum " << row.fileNum << " | disk size " << disk.first
              << " files " << disk.second << '\n';
  }

  test::ApacheDav dav;
};

TEST_F(ProjectDownloaderDavTest, aPellarScannerGivesOneRecordPerProjectWithItsTreeFromDisk) {
  // A plain file in the root and a folder without the SN_ prefix must both be passed over. The OTA
  // folder even holds a valid task file, so if it were read, idE would appear as an extra record.
  put("readme.txt", "root file");
  put("OTA/" + QString(idE) + "/task_info.txt", idE);
  put("SN_A/notes.txt", "a plain file in a sortie");
  // Two identifiers stand in one task file. The project must be stored under the first, idA, and
  // the second must not give a record from this folder.
  put("SN_A/job one/task_info.txt", QByteArray("task: ") + idA + "\nother: " + idB);
  put("SN_A/job one/a/b/c/deep.bin", QByteArray(1234, 'x'));
  put("SN_A/job one/a/b/mid.txt", "mid");
  put("SN_A/job one/top.las", QByteArray(5000, 'p'));
  folder("SN_A/job one/a/empty");
  // The name tests the encoding of paths. An unescaped # would start a URL fragment, and decoding
  // twice would turn %41 into A, so the folder would be missed or stored under a wrong name.
  put("SN_A/测量 项目 ü #2 %41/task_info.txt", QByteArray("id=") + idB);
  put("SN_A/测量 项目 ü #2 %41/scan.ply", QByteArray(77, 'y'));
  // An upper-case identifier in the file is not recognised, and this folder's name holds none, so
  // the folder gives no project.
  put("SN_A/upper/task_info.txt", QByteArray(idC).toUpper());
  put("SN_A/upper/data.bin", "1");
  // The file again holds upper case only, but here the folder name carries the lower-case
  // identifier, so idC is found through the name.
  put("SN_B/" + QString(idC) + "-2026/task_info.txt", QByteArray(idC).toUpper());
  put("SN_B/" + QString(idC) + "-2026/points.las", QByteArray(300, 'z'));
  put("SN_B/renamed on scanner/task_info.txt", idD);
  put("SN_B/renamed on scanner/x.txt", "x");
  handOver({"readme.txt", "OTA", "SN_A", "SN_B"});
  // The account already has idD under an old name. The folder on the disk is called otherwise, so
  // the pass has to rename this record and not add a second one.
  addLocal(Project(7, idD, "SN_B", "SN-EMU-1", "2026-01-01 00:00:00", phone, QString("old name")));

  auto downloader = davDownloader();
  downloader->init(scanner(SlamDeviceType::pellar), phone);
  downloader->setProjects(records());
  // Nothing has been listed yet, so there is nothing to update. Only getAll fills the lists behind
  // needsUpdate and total.
  EXPECT_FALSE(downloader->needsUpdate());
  ASSERT_TRUE(test::await(downloader->getAll()));
  EXPECT_EQ(downloader->total(), 4);  // three to add, one to rename
  EXPECT_TRUE(downloader->needsUpdate());

  std::vector<std::tuple<QString, int, int>> progress;
  std::vector<int> successes;
  QStringList sorties;
  int failures = 0;
  downloader->setCallbacks(
      {.onGetSorties =
           [&](const std::vector<FileInfo>& root) {
             for (const FileInfo& entry : root) sorties.append(entry.name());
           },
       .onProgress = [&](const QString& sortie, int total,
                         int current) { progress.emplace_back(sortie, total, current); },
       .onSuccess = [&](int stored) { successes.push_back(stored); },
       .onFailure = [&](const QString&) { ++failures; }});
  ASSERT_TRUE(test::await(downloader->download()));

  EXPECT_TRUE(sorties.contains("SN_A") && sorties.contains("OTA") &&
              sorties.contains("readme.txt"));
  // The total given to onProgress is 4 because it includes the rename, yet the callback comes just
  // for the three projects being added. The current number therefore ends at 3, and onSuccess
  // likewise reports 3.
  ASSERT_EQ(progress.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(std::get<1>(progress[size_t(i)]), 4);
    EXPECT_EQ(std::get<2>(progress[size_t(i)]), i + 1);
  }
  EXPECT_EQ(successes, std::vector<int>{3});
  EXPECT_EQ(failures, 0);

  const auto rows = storedRows();
  ASSERT_EQ(rows.size(), 4u) << "one record per project, the upper-case-only folder skipped";
  const std::map<QString, std::pair<QString, QString>> expected{
      {idA, {"SN_A", "SN_A/job one"}},
      {idB, {"SN_A", "SN_A/测量 项目 ü #2 %41"}},
      {idC, {"SN_B", "SN_B/" + QString(idC) + "-2026"}}};
  for (const auto& [id, where] : expected) {
    ASSERT_TRUE(rows.contains(id)) << id.toStdString();
    const StoredRow& row = rows.at(id);
    const auto disk = diskFigures(onDisk(where.second));
    printRow(row, disk);
    EXPECT_EQ(row.sortieId, where.first);
    // section from field 1 keeps everything after the first slash, which is the project folder
    // without its sortie.
    EXPECT_EQ(row.name, where.second.section('/', 1));
    EXPECT_EQ(row.deviceSn, "SN-EMU-1");
    EXPECT_EQ(row.userPhone, phone);
    EXPECT_EQ(std::make_pair(row.size, row.fileNum), disk);
    // The creation time of a new record is the modification time of the project folder on the
    // scanner, and the update time starts out equal to it.
    EXPECT_EQ(row.createdAt, diskTimeUtc(onDisk(where.second)));
    EXPECT_EQ(row.updatedAt, row.createdAt);
  }
  EXPECT_EQ(rows.at(idD).name, "renamed on scanner");
  printRow(rows.at(idD), diskFigures(onDisk("SN_B/renamed on scanner")));

  // The nested tree as stored: folders carry their content's bytes and entries.
  const QJsonArray tree = QJsonDocument::fromJson(rows.at(idA).fileList.toUtf8()).array();
  ASSERT_TRUE(ProjectFile::isTree(tree));
  const QJsonObject a = entryNamed(tree, "a");
  EXPECT_EQ(a["isDirectory"], true);
  // Folder a holds deep.bin with 1234 bytes and mid.txt with 3, so its size is 1237. Sizes stand
  // in the tree as text, not as numbers.
  EXPECT_EQ(a["fileSize"], "1237");
  ASSERT_EQ(a["fileList"].toArray().size(), 2);  // b and empty
  // An empty folder stays in the tree with an empty list of its own, so the folder structure is
  // kept as well as the files.
  EXPECT_EQ(entryNamed(a["fileList"].toArray(), "empty")["fileList"].toArray().size(), 0);
  const QJsonObject b = entryNamed(a["fileList"].toArray(), "b");
  const QJsonObject c = entryNamed(b["fileList"].toArray(), "c");
  EXPECT_EQ(c["fileName"], "c");
  EXPECT_EQ(c["fileList"].toArray().at(0)["fileName"], "deep.bin");
  EXPECT_EQ(c["fileList"].toArray().at(0)["fileSize"], "1234");
  EXPECT_EQ(c["fileList"].toArray().at(0)["isDirectory"], false);

  // The next refresh knows every project: nothing to do.
  downloader->init(scanner(SlamDeviceType::pellar), phone);
  downloader->setProjects(records());
  ASSERT_TRUE(test::await(downloader->getAll()));
  EXPECT_FALSE(downloader->needsUpdate());
  EXPECT_EQ(downloader->total(), 0);
}

// A project folder on Apache's disk whose folders go deeper than a scanner's ever do: the pass
// ends with a failure, reported once, and stores nothing of that project.
TEST_F(ProjectDownloaderDavTest, aTreeDeeperThanTheBoundEndsThePass) {
  QString deep = "SN_A/job/";
  // The loop includes the limit itself, so it makes one folder more than allowed. With a limit of
  // 3 it would run for levels 0 to 3 and give four nested folders.
  for (int level = 0; level <= ProjectTreeLimits::maxDepth; ++level) deep += "d/";
  put("SN_A/job/task_info.txt", idA);
  put(deep + "bottom.bin", "x");
  handOver({"SN_A"});
  auto downloader = davDownloader();
  downloader->init(scanner(SlamDeviceType::pellar), phone);
  // getAll does not walk a project's tree, so the listing still succeeds and counts the project.
  // The limit takes effect in download.
  ASSERT_TRUE(test::await(downloader->getAll()));
  ASSERT_EQ(downloader->total(), 1);
  QStringList failures;
  downloader->setCallbacks({.onGetSorties = {},
                            .onProgress = {},
                            .onSuccess = [](int) { FAIL() << "no success"; },
                            .onFailure = [&](const QString& error) { failures.append(error); }});
  const DownloadResult result = test::await(downloader->download());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, DownloadCode::tooLarge) << result.error().detail.toStdString();
  ASSERT_EQ(failures.size(), 1);
  // The text must contain the limit's number, which shows that the depth ended the pass and not
  // some other bound.
  EXPECT_TRUE(failures.front().contains(QString::number(ProjectTreeLimits::maxDepth)))
      << failures.front().toStdString();
  EXPECT_TRUE(storedRows().empty());
  // The project stays on the list to be added, as its record was not written.
  EXPECT_TRUE(downloader->needsUpdate());
}

TEST_F(ProjectDownloaderDavTest, secondGenerationFoldersGetOneIdentifierFileThatIsReadBack) {
  // Four folders cover the cases for this model: an identifier that can be read, one that has to
  // be created, an empty folder, and a file without an identifier. The first two give projects,
  // hence the total of 2.
  put("SN_S/with file/Description_File.txt", QByteArray("{\"uuid\":\"") + idA + "\"}");
  put("SN_S/with file/cloud.las", QByteArray(10, 'a'));
  put("SN_S/without file/cloud.las", QByteArray(20, 'b'));
  folder("SN_S/empty");
  put("SN_S/no uuid/Description_File.txt", "nothing here");
  handOver({"SN_S"});

  auto downloader = davDownloader();
  downloader->init(scanner(SlamDeviceType::sorvik), phone);
  downloader->setProjects({});
  ASSERT_TRUE(test::await(downloader->getAll()));
  EXPECT_EQ(downloader->total(), 2);

  // getAll itself uploads the missing identifier file, so it changes the scanner's disk before
  // download has run.
  QFile written(onDisk("SN_S/without file/Description_File.txt"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the identifier is uploaded into the folder";
  const QString uuid = QString::fromUtf8(written.readAll());
  // getOldProjectId picks the identifier out of a text. Getting the whole text back means that the
  // file holds the 36 characters of the identifier and nothing around them.
  EXPECT_TRUE(ProjectDownloader::getOldProjectId(uuid) == uuid) << uuid.toStdString();
  EXPECT_EQ(uuid.size(), 36);
  EXPECT_TRUE(QDir(onDisk("SN_S/empty")).isEmpty()) << "nothing is uploaded into an empty folder";
  QFile untouched(onDisk("SN_S/no uuid/Description_File.txt"));
  ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
  // An existing file without an identifier is left as it was. Writing over it would destroy
  // content the scanner or a user put there.
  EXPECT_EQ(untouched.readAll(), "nothing here");

  ASSERT_TRUE(test::await(downloader->download()));
  const auto rows = storedRows();
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_TRUE(rows.contains(uuid));
  printRow(rows.at(uuid), diskFigures(onDisk("SN_S/without file")));
  // The uploaded identifier counts as part of the project: 20 bytes of cloud.las and 36 of the
  // identifier give 56 bytes in two files.
  EXPECT_EQ(std::make_pair(rows.at(uuid).size, rows.at(uuid).fileNum),
            diskFigures(onDisk("SN_S/without file")));

  // Another run of the app reads the same identifier back and adds nothing.
  auto again = davDownloader();
  again->init(scanner(SlamDeviceType::sorvik), phone);
  again->setProjects(records());
  ASSERT_TRUE(test::await(again->getAll()));
  EXPECT_FALSE(again->needsUpdate());
}

TEST_F(ProjectDownloaderDavTest, theModelUnknownAndAMissingSerialNumberTakeNothing) {
  put("SN_A/" + QString(idA) + "/task_info.txt", idA);
  handOver({"SN_A"});
  auto downloader = davDownloader();
  // With an unknown model nothing is taken from the listing, although the folder name holds a
  // valid identifier. The call still counts as a success.
  downloader->init(scanner(SlamDeviceType::unknown), phone);
  ASSERT_TRUE(test::await(downloader->getAll()));
  EXPECT_FALSE(downloader->needsUpdate());

  // Without a serial number the project is found and needsUpdate is true, but download stores
  // nothing because a record could not say which device it belongs to. That too ends without an
  // error.
  downloader->init(DownloadScanner{.type = SlamDeviceType::pellar, .sn = {}, .ip = "127.0.0.1"},
                   phone);
  ASSERT_TRUE(test::await(downloader->getAll()));
  EXPECT_TRUE(downloader->needsUpdate());
  ASSERT_TRUE(test::await(downloader->download()));
  EXPECT_TRUE(storedRows().empty());
}

TEST_F(ProjectDownloaderDavTest, aCancelDuringATreeKeepsEarlierRecordsAndTheNextPassTakesItUp) {
  // The folder name alone gives the identifier here, so no task file is needed and the three
  // projects differ in nothing else.
  for (const char* id : {idA, idB, idC}) put("SN_A/" + QString(id) + "/f.bin", "12345");
  handOver({"SN_A"});
  auto downloader = davDownloader();
  downloader->init(scanner(SlamDeviceType::pellar), phone);
  ASSERT_TRUE(test::await(downloader->getAll()));
  ASSERT_EQ(downloader->total(), 3);
  int failures = 0;
  std::vector<int> successes;
  downloader->setCallbacks({.onGetSorties = {},
                            .onProgress =
                                [&](const QString&, int, int current) {
                                  // onProgress for a project comes before its record is written.
                                  // Cancelling at 2 therefore leaves the first record in the store
                                  // and the second unwritten.
                                  if (current == 2) downloader->cancel();
                                },
                            .onSuccess = [&](int stored) { successes.push_back(stored); },
                            .onFailure = [&](const QString&) { ++failures; }});
  const DownloadResult cancelled = test::await(downloader->download());
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().code, DownloadCode::cancelled);
  EXPECT_EQ(failures, 0) << "the caller's own cancel is no failure";
  // A cancelled pass calls neither onSuccess nor onFailure. The caller learns of the cancel
  // through the awaited result alone.
  EXPECT_TRUE(successes.empty());
  EXPECT_EQ(storedRows().size(), 1u);
  EXPECT_TRUE(downloader->needsUpdate());

  downloader->setCallbacks({.onGetSorties = {},
                            .onProgress = {},
                            .onSuccess = [&](int stored) { successes.push_back(stored); },
                            .onFailure = {}});
  // No getAll comes in between: the two projects left over are still on the list, and the count
  // reported is that of this pass, not the sum of both.
  ASSERT_TRUE(test::await(downloader->download()));
  EXPECT_EQ(successes, std::vector<int>{2});
  EXPECT_EQ(storedRows().size(), 3u);
}

TEST_F(ProjectDownloaderDavTest, initDuringAPassChangesOnlyWhatTheNextPassSees) {
  for (const char* id : {idA, idB, idC}) put("SN_A/" + QString(id) + "/f.bin", "12345");
  handOver({"SN_A"});
  auto downloader = davDownloader();
  downloader->init(scanner(SlamDeviceType::pellar), phone);
  ASSERT_TRUE(test::await(downloader->getAll()));
  std::vector<int> successes;
  downloader->setCallbacks({.onGetSorties = {},
                            .onProgress =
                                [&](const QString&, int, int current) {
                                  // The project list refreshes: a new user empties the lists.
                                  if (current == 1)
                                    downloader->init(scanner(SlamDeviceType::pellar), "+1");
                                },
                            .onSuccess = [&](int stored) { successes.push_back(stored); },
                            .onFailure = {}});
  ASSERT_TRUE(test::await(downloader->download()));
  EXPECT_EQ(successes, std::vector<int>{3});
  EXPECT_EQ(storedRows().size(), 3u);
  // The lists were emptied by the init inside the pass, and the finished pass must not put its old
  // projects back into them.
  EXPECT_FALSE(downloader->needsUpdate());
}

// The project list refreshes while getAll reads the scanner: the pass keeps every project it
// found, and its total counts them all.
TEST_F(ProjectDownloaderDavTest, aRefreshDuringTheListingKeepsWhatThePassFound) {
  for (const char* name : {"one", "two", "three"}) put("SN_S/" + QString(name) + "/a.las", "1");
  handOver({"SN_S"});
  // The list refreshes as the pass sends its first request about a second project, when the
  // first project is in the lists: the request check runs as each request is sent, so the
  // refresh falls inside the pass however slow the machine is.
  std::unique_ptr<ProjectDownloader> downloader;
  QSet<QString> projectsAsked;
  bool refreshed = false;
  WebDavSettings settings = loopbackSettings(dav.port());
  // The loopback check is copied into the capture before the member is replaced, so the new
  // function calls the former one and not itself.
  settings.dav.allowRequest = [&, loopbackOnly = settings.dav.allowRequest](const QUrl& url) {
    const QStringList segments = url.path().split('/', Qt::SkipEmptyParts);
    const qsizetype sortie = segments.indexOf(QStringLiteral("SN_S"));
    // A request for /SN_S/ has one segment and adds nothing, while /SN_S/one/ or a file below it
    // adds one. The set ignores repeated requests about the same project, so its size is the
    // number of different projects asked about.
    if (sortie >= 0 && sortie + 1 < segments.size()) projectsAsked.insert(segments[sortie + 1]);
    if (!refreshed && projectsAsked.size() == 2) {
      // Set before init is called, so later requests do not refresh again. One refresh in the
      // middle of the pass is what the test is about.
      refreshed = true;
      downloader->init(scanner(SlamDeviceType::sorvik), phone);
      downloader->setProjects({});
    }
    return loopbackOnly(url);
  };
  downloader = makeDownloader(std::move(settings));
  downloader->init(scanner(SlamDeviceType::sorvik), phone);
  downloader->setProjects({});
  ASSERT_TRUE(test::await(downloader->getAll()));
  EXPECT_TRUE(refreshed);
  // A pass that wrote into lists the refresh had emptied would lose the first project and count 2.
  EXPECT_EQ(downloader->total(), 3);
  ASSERT_TRUE(test::await(downloader->download()));
  EXPECT_EQ(storedRows().size(), 3u);
}

// A folder renamed on the scanner renames the record of the account the list was made for,
// never another account's record of the same project.
TEST_F(ProjectDownloaderDavTest, aScannerSideRenameChangesOnlyTheAccountsRecord) {
  put("SN_A/renamed/task_info.txt", idA);
  handOver({"SN_A"});
  // Both records share projectId, sortie and serial and differ in the account. An update that
  // looked for the projectId alone would rename this one too.
  addLocal(Project(1, idA, "SN_A", "SN-EMU-1", "2026-01-01 00:00:00", "+8613900000000",
                   QString("theirs")));
  const Project mine(2, idA, "SN_A", "SN-EMU-1", "2026-01-01 00:00:00", phone, QString("mine"));
  addLocal(mine);
  auto downloader = davDownloader();
  downloader->init(scanner(SlamDeviceType::pellar), phone);
  // Just the account's own record is handed over, as the project list would do, so the rename is
  // decided from it while the store holds both.
  downloader->setProjects({mine});
  ASSERT_TRUE(test::await(downloader->getAll()));
  ASSERT_EQ(downloader->total(), 1);
  ASSERT_TRUE(test::await(downloader->download()));
  std::map<QString, QString> names;
  // Keyed by account rather than by project, since both records have the same projectId.
  for (const Project& record : records()) names[record.userPhone()] = *record.name();
  EXPECT_EQ(names, (std::map<QString, QString>{{phone, "renamed"}, {"+8613900000000", "theirs"}}));
}

// The app's current scanner at first use is another one than the scanner init is given.
class OtherScanner final : public WebDavScannerSource {
 public:
  std::optional<WebDavScanner> currentScanner() const override {
    return WebDavScanner{.secondGeneration = false, .apiAddress = QString("127.0.0.2")};
  }
};

TEST_F(ProjectDownloaderDavTest, theClientFollowsTheScannerOfInitAndAPassKeepsItsOwn) {
  for (const char* id : {idA, idB}) put("SN_A/" + QString(id) + "/f.bin", "12345");
  handOver({"SN_A"});
  OtherScanner other;
  ProjectDownloader downloader(
      ProjectDownloaderDeps{.scanners = other,
                            .webDav = loopbackSettings(dav.port(), std::chrono::seconds(2)),
                            .store = [this] { return store; },
                            .userPhone = [] { return QString(phone); },
                            .cacheFolder = folders.get().temporary});
  EXPECT_FALSE(test::await(downloader.getAll())) << "nothing listens on the first scanner";
  downloader.init(scanner(SlamDeviceType::pellar), phone);
  ASSERT_TRUE(test::await(downloader.getAll()));
  ASSERT_EQ(downloader.total(), 2);

  const DownloadScanner elsewhere{
      .type = SlamDeviceType::pellar, .sn = QString("SN-EMU-2"), .ip = "127.0.0.3"};
  downloader.setCallbacks({.onGetSorties = {},
                           .onProgress =
                               [&](const QString&, int, int current) {
                                 if (current == 1) downloader.init(elsewhere, phone);
                               },
                           .onSuccess = {},
                           .onFailure = {}});
  ASSERT_TRUE(test::await(downloader.download()));
  const auto rows = storedRows();
  ASSERT_EQ(rows.size(), 2u) << "the running pass stays on the scanner it started with";
  EXPECT_EQ(rows.at(idB).deviceSn, "SN-EMU-1");
  EXPECT_FALSE(test::await(downloader.getAll())) << "the next pass reads the new scanner";
}

TEST_F(ProjectDownloaderDavTest, aProjectDeletedInTheAppIsNotStoredASecondTime) {
  put("SN_A/" + QString(idA) + "/f.bin", "1");
  handOver({"SN_A"});
  // The record exists but is marked deleted, and its name equals the folder name so that no rename
  // comes into play.
  Project deleted(3, idA, "SN_A", "SN-EMU-1", "2026-01-01 00:00:00", phone, QString(idA));
  deleted.setIsDeleted(true);
  addLocal(deleted);
  auto downloader = davDownloader();
  downloader->init(scanner(SlamDeviceType::pellar), phone);
  downloader->setProjects({});  // the project list hands over the records not deleted
  ASSERT_TRUE(test::await(downloader->getAll()));
  // The empty list makes the project look new, so it is queued. The check against the store during
  // download has to keep it out.
  ASSERT_TRUE(downloader->needsUpdate());
  ASSERT_TRUE(test::await(downloader->download()));
  EXPECT_EQ(records().size(), 1u);
  // The surviving record is the one marked deleted. A second record, or a replacement under
  // another id, would bring the project back into the user's list.
  EXPECT_EQ(records().front().id(), 3);
}

TEST_F(ProjectDownloaderDavTest, renamesActOnlyOnTheRecordsOwnFolderAndNeverOverwrite) {
  put("SN_A/first/task_info.txt", idA);
  put("SN_A/first/data.bin", "first");
  put("SN_A/second/task_info.txt", idB);
  folder("SN_A/old firmware");
  put("SN_A/old firmware/data.bin", "g2");
  handOver({"SN_A"});
  auto downloader = davDownloader();
  downloader->init(scanner(SlamDeviceType::pellar), phone);
  const Project first(1, idA, "SN_A", "SN", "2026-01-01 00:00:00", phone, QString("first"));

  // Both callbacks are recorded separately, so that a call which reports failure and success
  // together, or neither of them, can be told from a proper result.
  struct Outcome {
    std::optional<QString> failure;
    bool succeeded = false;
  };
  const auto rename = [&](Project project, QString name) {
    Outcome outcome;
    // The callbacks write into a local variable. Awaiting the call before returning makes sure
    // they have run while it still exists.
    test::await(downloader->updateProjectName(
        std::move(project), std::move(name), [&](const QString& text) { outcome.failure = text; },
        [&] { outcome.succeeded = true; }));
    return outcome;
  };

  // The target name belongs to another project. The move has to be refused with both folders left
  // whole, as a move that overwrites would delete the second project.
  const Outcome onto = rename(first, "second");
  EXPECT_TRUE(onto.failure && !onto.succeeded);
  EXPECT_TRUE(QFile::exists(onDisk("SN_A/first/data.bin")));
  EXPECT_TRUE(QFile::exists(onDisk("SN_A/second/task_info.txt")));

  Project wrongName = first;
  wrongName.setName(QString("second"));  // the cloud gave the record another project's name
  // The folder exists, but its task file holds idB while the record has idA. The mismatch is
  // reported like a missing folder, so a record with a wrong name cannot rename somebody else's
  // project.
  EXPECT_EQ(rename(wrongName, "third").failure, "The project does not exist in the storage.");
  EXPECT_TRUE(QDir(onDisk("SN_A/second")).exists());

  Project missing = first;
  missing.setName(QString("gone"));
  EXPECT_EQ(rename(missing, "third").failure, "The project does not exist in the storage.");

  downloader->init(scanner(SlamDeviceType::sorvik), phone);
  Project g2(2, idC, "SN_A", "SN", "2026-01-01 00:00:00", phone, QString("old firmware"));
  // For this model a folder without an identifier file cannot be matched to the record, so the
  // rename is refused with a message of its own.
  EXPECT_EQ(rename(g2, "third").failure,
            "Can't update the name of the project that old firmware generated.");
  // getAll would upload an identifier into such a folder, as an earlier test shows. The rename
  // must not, or a refused call would still have changed the scanner.
  EXPECT_FALSE(QFile::exists(onDisk("SN_A/old firmware/Description_File.txt")))
      << "the check only reads";

  downloader->init(scanner(SlamDeviceType::pellar), phone);
  // The new name has non-Latin characters, a space, a # and a lone % at the end, so the target of
  // the move must be escaped as carefully as its source.
  const Outcome done = rename(first, "项目 #1 %");
  EXPECT_TRUE(done.succeeded && !done.failure) << done.failure.value_or("").toStdString();
  // The data file is found below the new name, so the folder was moved with its content.
  EXPECT_TRUE(QFile::exists(onDisk("SN_A/项目 #1 %/data.bin")));
  EXPECT_FALSE(QDir(onDisk("SN_A/first")).exists());
}

struct SegmentCase {
  const char* name;
  const char* sortie;
  const char* project;
  const char* newName;
  bool recordRefused;  // else only the new name is
};

// Uses the plain base fixture, not the one with Apache, because no row of the table may lead to a
// request.
class ProjectDownloaderSegmentTest : public ProjectDownloaderTest,
                                     public ::testing::WithParamInterface<SegmentCase> {};

TEST_P(ProjectDownloaderSegmentTest, namesThatAreNoPathSegmentsAreRefusedBeforeAnyRequest) {
  int requests = 0;
  test::ScriptedHttpServer peer;
  // The counter goes into the request check, and the peer would see whatever passes it. The two
  // together show that nothing was tried and nothing was sent.
  auto downloader =
      makeDownloader(loopbackSettings(QUrl(peer.url()).port(), std::chrono::seconds(2), &requests));
  downloader->init(scanner(SlamDeviceType::pellar), phone);
  const Project project(1, idA, GetParam().sortie, "SN", "2026-01-01 00:00:00", phone,
                        QString::fromUtf8(GetParam().project));
  std::optional<QString> failure;
  test::await(downloader->updateProjectName(
      project, QString::fromUtf8(GetParam().newName), [&](const QString& text) { failure = text; },
      [] { FAIL() << "renamed"; }));
  ASSERT_TRUE(failure);
  EXPECT_TRUE(failure->contains(GetParam().recordRefused ? "the " : "the new name"))
      << failure->toStdString();
  // A bad sortie or project name makes the record itself unusable, so deleting and the existence
  // check must refuse it as well. When only the new name is bad, those two calls have nothing to
  // object to and are not tried.
  if (GetParam().recordRefused) {
    std::optional<QStringList> failedLabels;
    test::await(downloader->deleteProjects(
        {project}, [&](const QStringList& labels) { failedLabels = labels; },
        [](const std::vector<Project>&, const QStringList&) { FAIL() << "deleted"; }));
    ASSERT_TRUE(failedLabels);
    EXPECT_EQ(failedLabels->size(), 1);
    // A record that cannot form a path counts as not existing, and that answer is given without
    // asking the scanner.
    EXPECT_FALSE(test::await(downloader->isProjectExit(project)));
  }
  EXPECT_EQ(requests, 0);
  EXPECT_TRUE(peer.requests().empty());
}

// The names are ones that would leave the sortie folder, split into several segments or point at
// the folder itself. SN_A/.. has the right prefix and must still be refused, so testing the prefix
// alone is not enough.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProjectDownloaderSegmentTest,
    ::testing::Values(SegmentCase{"emptyProject", "SN_A", "", "fine", true},
                      SegmentCase{"dotDotProject", "SN_A", "..", "fine", true},
                      SegmentCase{"dotProject", "SN_A", ".", "fine", true},
                      SegmentCase{"slashProject", "SN_A", "a/b", "fine", true},
                      SegmentCase{"backslashProject", "SN_A", "a\\b", "fine", true},
                      SegmentCase{"controlProject", "SN_A", "a\nb", "fine", true},
                      SegmentCase{"sortieWithoutPrefix", "OTA", "p", "fine", true},
                      SegmentCase{"sortieWalkingOut", "SN_A/..", "p", "fine", true},
                      SegmentCase{"emptyNewName", "SN_A", "p", "", false},
                      SegmentCase{"dotDotNewName", "SN_A", "p", "..", false},
                      SegmentCase{"slashNewName", "SN_A", "p", "../../x", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectDownloaderDavTest, deleteReportsOnceWithTheRecordsDeletedAndTheLabelsFailed) {
  put("SN_A/first/task_info.txt", idA);
  put("SN_A/first/a/b.bin", "b");
  put("SN_A/other/task_info.txt", idB);
  handOver({"SN_A"});
  auto downloader = davDownloader();
  downloader->init(scanner(SlamDeviceType::pellar), phone);
  // Four records with four outcomes: one that matches its folder, one whose folder is missing, one
  // without a name, and one whose folder holds a different identifier, idB instead of idE.
  const Project first(1, idA, "SN_A", "SN", "t", phone, QString("first"));
  const Project missing(2, idC, "SN_A", "SN", "t", phone, QString("gone"));
  const Project unnamed(3, idD, "SN_A", "SN", "t", phone);
  const Project foreign(4, idE, "SN_A", "SN", "t", phone, QString("other"));

  std::vector<std::pair<std::vector<Project>, QStringList>> successes;
  std::vector<QStringList> failures;
  const auto onFail = [&](const QStringList& labels) { failures.push_back(labels); };
  const auto onSuccess = [&](const std::vector<Project>& deleted, const QStringList& failed) {
    successes.emplace_back(deleted, failed);
  };
  test::await(downloader->deleteProjects({first, missing, unnamed, foreign}, onFail, onSuccess));
  // One success among four is enough for onSuccess, which is called a single time with the deleted
  // records and the labels of the failed ones. onFail stays silent in that case.
  ASSERT_EQ(successes.size(), 1u);
  EXPECT_TRUE(failures.empty());
  ASSERT_EQ(successes[0].first.size(), 1u);
  EXPECT_EQ(successes[0].first[0].projectId(), idA);
  // A label is the record's name, or its projectId when it has no name, as for idD. The labels
  // keep the order in which the records were passed.
  EXPECT_EQ(successes[0].second, (QStringList{"gone", idD, "other"}));
  EXPECT_FALSE(QDir(onDisk("SN_A/first")).exists());
  EXPECT_TRUE(QDir(onDisk("SN_A/other")).exists());
  // Deleting a project must leave its sortie folder in place, since other projects live there.
  EXPECT_TRUE(QDir(onDisk("SN_A")).exists());

  // Nothing in this call can be deleted, so onFail gets both labels.
  test::await(downloader->deleteProjects({missing, unnamed}, onFail, onSuccess));
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0], (QStringList{"gone", idD}));
}

TEST_F(ProjectDownloaderDavTest, aFolderIsMissingOnlyWhenTheScannerSays404) {
  folder("SN_A/here");
  handOver({"SN_A"});
  auto downloader = davDownloader();
  downloader->init(scanner(SlamDeviceType::pellar), phone);
  EXPECT_TRUE(test::await(
      downloader->isProjectExit(Project(1, idA, "SN_A", "SN", "t", phone, QString("here")))));
  EXPECT_FALSE(test::await(
      downloader->isProjectExit(Project(1, idA, "SN_A", "SN", "t", phone, QString("gone")))));

  // Listening on port 0 obtains a free port from the system. Closing it again leaves a port on
  // which, in practice, a connection is refused at once.
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost, 0);
  const int port = closed.serverPort();
  closed.close();
  auto unreachable = makeDownloader(loopbackSettings(port));
  unreachable->init(scanner(SlamDeviceType::pellar), phone);
  // An unreachable scanner says nothing about the folder, so the answer stays true. Answering
  // false would make a project look removed because of a lost connection.
  EXPECT_TRUE(test::await(
      unreachable->isProjectExit(Project(1, idA, "SN_A", "SN", "t", phone, QString("gone")))));
}

// Answers Apache never gives, in the order a pellar pass asks: the root, the sortie, then each
// project folder for its task file; download lists the root again and then each tree.
class ProjectDownloaderScriptedTest : public ProjectDownloaderTest {
 protected:
  // Runs init as well, so a test can go straight to getAll. The peer's port is taken from its URL.
  [[nodiscard]] std::unique_ptr<ProjectDownloader> scriptedDownloader(
      std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    auto downloader = makeDownloader(loopbackSettings(QUrl(peer.url()).port(), timeout));
    downloader->init(scanner(SlamDeviceType::pellar), phone);
    return downloader;
  }
  // The root holding SN_X, whose projects are folders named by their identifiers.
  void scriptDiscovery(const QList<QByteArray>& ids) {
    // For n identifiers this queues n + 2 replies: the root, the sortie, and one empty listing for
    // each project folder. With no task file listed, the identifier comes from the folder name.
    peer.script(listing("/", {davEntry("/SN_X/")}));
    QList<QByteArray> folders;
    for (const QByteArray& id : ids) folders.append(davEntry("/SN_X/" + id + "/"));
    peer.script(listing("/SN_X/", folders));
    for (const QByteArray& id : ids) peer.script(listing("/SN_X/" + id + "/", {}));
  }
  void scriptTree(const QByteArray& id, qint64 size = 10) {
    // The tree needs one listing and no download, so the size is just what the entry claims and no
    // content of that length has to be served.
    peer.script(listing("/SN_X/" + id + "/", {davEntry("/SN_X/" + id + "/f.bin", size)}));
  }

  test::ScriptedHttpServer peer;
};

TEST_F(ProjectDownloaderScriptedTest, aFailingSubFolderOrATimelessEntryFailsOnlyItsProject) {
  scriptDiscovery({idA, idB, idC});
  auto downloader = scriptedDownloader();
  ASSERT_TRUE(test::await(downloader->getAll()));
  ASSERT_EQ(downloader->total(), 3);

  // download begins with the root again, then come the trees in the order of the projects. The
  // first tree takes two replies because its subfolder is listed separately, and that second reply
  // is the error.
  peer.script(listing("/", {davEntry("/SN_X/")}));
  peer.script(
      listing("/SN_X/" + QByteArray(idA) + "/", {davEntry("/SN_X/" + QByteArray(idA) + "/sub/")}));
  peer.script(test::ScriptedHttpServer::reply(500, "broken"));
  // The last argument leaves out the modification time of the file. The creation date that is sent
  // instead is not accepted in its place, and the project is not stored.
  peer.script(listing("/SN_X/" + QByteArray(idB) + "/",
                      {davEntry("/SN_X/" + QByteArray(idB) + "/f.bin", 4, false)}));
  scriptTree(idC, 42);
  std::vector<int> successes;
  downloader->setCallbacks({.onGetSorties = {},
                            .onProgress = {},
                            .onSuccess = [&](int stored) { successes.push_back(stored); },
                            .onFailure = {}});
  ASSERT_TRUE(test::await(downloader->download()));
  EXPECT_EQ(successes, std::vector<int>{1}) << "only the stored project counts";
  const auto rows = storedRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.begin()->first, idC);
  EXPECT_EQ(rows.begin()->second.size, 42);
  // A server error or an incomplete entry costs one project, and the pass itself still succeeds.
  // The failed ones stay on the list, so a later download can try them again.
  EXPECT_TRUE(downloader->needsUpdate()) << "the two failed projects stay to be added";
}

// A file service whose project folder never ends: each folder below "/SN_X/<idA>/" lists
// `width` more folders named `segment`, down to `levels` levels whose folders hold as many files
// (far past a bound, so a pass without bounds ends too, only later). One connection a request.
class EndlessDavPeer : public QObject {
 public:
  EndlessDavPeer(QByteArray segment, int width, int levels)
      : segment(std::move(segment)), width(width), levels(levels) {
    server.listen(QHostAddress::LocalHost, 0);
    connect(&server, &QTcpServer::newConnection, this, [this] {
      // One signal can stand for several waiting connections, so the loop takes them until none is
      // left.
      while (QTcpSocket* socket = server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  [[nodiscard]] int port() const { return server.serverPort(); }
  [[nodiscard]] int listings() const { return answered; }

 private:
  void serve(QTcpSocket* socket) {
    // A request may arrive in pieces, so its bytes are gathered per socket until the whole of it
    // is there.
    QByteArray& buffer = pending[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QByteArray head = buffer.left(end);
    // The header is searched in lower case because HTTP header names ignore case. The 15 is the
    // length of the searched text with its colon, and a request without the header counts as
    // having no body.
    const qsizetype at = head.toLower().indexOf("content-length:");
    const qsizetype length =
        at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
    // The 4 is the blank line that ends the head. Replying before the body has arrived could close
    // the connection while the client is still sending.
    if (buffer.size() < end + 4 + length) return;
    // The path is the second word of the request line: from PROPFIND /SN_X/ HTTP/1.1 it takes
    // /SN_X/.
    const QByteArray path = head.split(' ').value(1);
    // buffer refers into this map and must not be used after the removal. The head and the path
    // are copies and stay valid.
    pending.remove(socket);
    ++answered;
    socket->write(listing(path, children(path)));
    socket->disconnectFromHost();
  }
  QList<QByteArray> children(const QByteArray& path) const {
    const QByteArray project = "/SN_X/" + QByteArray(idA) + "/";
    // The root and the sortie are ordinary, so getAll finds exactly one project. The long tree
    // begins below the project folder.
    if (path == "/") return {davEntry("/SN_X/")};
    if (path == "/SN_X/") return {davEntry(project)};
    if (!path.startsWith(project)) return {};
    // The last level holds files.
    const bool last = path.mid(project.size()).count('/') >= levels;
    QList<QByteArray> entries;
    for (int i = 0; i < width; ++i) {
      entries.append(davEntry(path + segment + QByteArray::number(i) + (last ? "" : "/"), 1));
    }
    return entries;
  }

  QByteArray segment;
  int width;
  int levels;
  QTcpServer server;
  QMap<QTcpSocket*, QByteArray> pending;
  int answered = 0;
};

struct EndlessTreeCase {
  const char* name;
  QByteArray segment;
  // The number of entries in each listing below the project folder. Together with levels it
  // decides which limit the tree reaches.
  int width;
  int levels;
  QString bound;  // what the failure names
};

class ProjectDownloaderEndlessTreeTest : public ProjectDownloaderTest,
                                         public ::testing::WithParamInterface<EndlessTreeCase> {};

TEST_P(ProjectDownloaderEndlessTreeTest, aTreePastABoundEndsThePassWithAFailure) {
  const EndlessTreeCase& row = GetParam();
  EndlessDavPeer peer(row.segment, row.width, row.levels);
  auto downloader = makeDownloader(loopbackSettings(peer.port()));
  downloader->init(scanner(SlamDeviceType::pellar), phone);
  // Finding the project takes three listings and does not go into the tree, so getAll succeeds in
  // each row and the limit is met in download.
  ASSERT_TRUE(test::await(downloader->getAll()));
  ASSERT_EQ(downloader->total(), 1);
  QStringList failures;
  downloader->setCallbacks({.onGetSorties = {},
                            .onProgress = {},
                            .onSuccess = [](int) { FAIL() << "no success"; },
                            .onFailure = [&](const QString& error) { failures.append(error); }});
  const DownloadResult result = test::await(downloader->download());
  ASSERT_FALSE(result) << "listings: " << peer.listings();
  EXPECT_EQ(result.error().code, DownloadCode::tooLarge);
  ASSERT_EQ(failures.size(), 1);
  // The three rows end with the same error code. The number in the message is what tells which
  // limit was reached.
  EXPECT_TRUE(failures.front().contains(row.bound)) << failures.front().toStdString();
  EXPECT_TRUE(storedRows().empty());
}

// In the longPath row each level adds 252 characters: 250 letters, the index 0 and a slash. In the
// wide row the project folder lists 400 folders with 400 files each, which makes 160400 entries in
// all.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProjectDownloaderEndlessTreeTest,
    ::testing::Values(
        // One more folder on every level.
        EndlessTreeCase{"deep", "d", 1, 400, QString::number(ProjectTreeLimits::maxDepth)},
        // Folders of long names: the path passes its bound long before the depth does.
        EndlessTreeCase{"longPath", QByteArray(250, 'n'), 1, 30,
                        QString::number(ProjectTreeLimits::maxPathLength)},
        // 400 files in each of 400 folders: more entries than a project holds.
        EndlessTreeCase{"wide", "w", 400, 1, QString::number(ProjectTreeLimits::maxEntries)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectDownloaderScriptedTest, aProjectFolderWithoutTimeIsSkippedAndThePassGoesOn) {
  peer.script(listing("/", {davEntry("/SN_X/")}));
  // The first project folder comes without a modification time. A record takes its creation time
  // from there, so this project cannot be stored.
  peer.script(listing("/SN_X/", {davEntry("/SN_X/" + QByteArray(idA) + "/", 0, false),
                                 davEntry("/SN_X/" + QByteArray(idB) + "/")}));
  peer.script(listing("/SN_X/" + QByteArray(idA) + "/", {}));
  peer.script(listing("/SN_X/" + QByteArray(idB) + "/", {}));
  auto downloader = scriptedDownloader();
  ASSERT_TRUE(test::await(downloader->getAll()));
  peer.script(listing("/", {davEntry("/SN_X/")}));
  // The script holds no reply for the tree of idA. Had the downloader asked for it, the reply
  // meant for idB would have gone to the wrong request.
  scriptTree(idB);
  ASSERT_TRUE(test::await(downloader->download()));
  EXPECT_EQ(storedRows().size(), 1u);
  EXPECT_TRUE(storedRows().contains(idB));
}

TEST_F(ProjectDownloaderScriptedTest, aResetOrAStallInATreeEndsThePassAndReportsItOnce) {
  // Both rounds share one store and one peer, so they use different identifiers and nothing left
  // from the first round can pass for a result of the second.
  for (const bool stall : {false, true}) {
    SCOPED_TRACE(stall ? "stall" : "reset");
    const QByteArray first = stall ? idA : idC;
    const QByteArray second = stall ? idB : idD;
    scriptDiscovery({first, second});
    // The short timeout is what ends the stalled round, as the peer keeps that connection open
    // without sending more.
    auto downloader = scriptedDownloader(std::chrono::milliseconds(500));
    ASSERT_TRUE(test::await(downloader->getAll()));
    peer.script(listing("/", {davEntry("/SN_X/")}));
    // The head promises 4000 bytes and just five follow, so the reply has begun and can never be
    // complete.
    const QByteArray partial =
        "HTTP/1.1 207 X\r\nContent-Type: text/xml\r\nContent-Length: 4000\r\n\r\n<?xml";
    if (stall) {
      peer.script(partial);
    } else {
      peer.scriptThenClose(partial);
    }
    QStringList failures;
    downloader->setCallbacks({.onGetSorties = {},
                              .onProgress = {},
                              .onSuccess = [](int) { FAIL() << "no success"; },
                              .onFailure = [&](const QString& error) { failures.append(error); }});
    const DownloadResult result = test::await(downloader->download());
    ASSERT_FALSE(result);
    // Both kinds of broken connection end the whole pass, unlike the status 500 of the earlier
    // test, which costs one project. The second project has no reply queued, as it must not be
    // asked for.
    EXPECT_EQ(result.error().code, DownloadCode::network);
    EXPECT_EQ(failures.size(), 1);
    EXPECT_FALSE(storedRows().contains(first));
    EXPECT_TRUE(downloader->needsUpdate());
  }
}

TEST_F(ProjectDownloaderScriptedTest, anUnreadableSortieIsLoggedAndTheNextOneIsRead) {
  peer.script(listing("/", {davEntry("/SN_X/"), davEntry("/SN_Y/")}));
  // This reply goes to the listing of SN_X. The sortie is given up after it, so the next reply
  // already belongs to SN_Y.
  peer.script(test::ScriptedHttpServer::reply(500, "broken"));
  peer.script(listing("/SN_Y/", {davEntry("/SN_Y/" + QByteArray(idA) + "/")}));
  peer.script(listing("/SN_Y/" + QByteArray(idA) + "/", {}));
  auto downloader = scriptedDownloader();
  ASSERT_TRUE(test::await(downloader->getAll()));
  EXPECT_EQ(downloader->total(), 1);
  // The skipped sortie shows up in neither the result nor the total, so the log is the one place
  // where the test can see it.
  const QStringList lines = test::logLines(folders.get().appSupport);
  const auto has = [&](const QString& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& line) { return line.contains(text); });
  };
  // The log text is matched word for word, so a change to that message in the downloader has to be
  // made here too.
  EXPECT_TRUE(has(QStringLiteral("ProjectDownloader::getAll 读取/SN_X/失败， ")))
      << lines.join('\n').toStdString();
  EXPECT_TRUE(has(QStringLiteral("ProjectDownloader::getAll total: 1")));
}

TEST_F(ProjectDownloaderScriptedTest, aRenameWhoseIdentifierCannotBeReadReportsTheError) {
  const QByteArray folder = "/SN_X/p/";
  // The folder is listed twice before the file is read. Reading it then takes two replies, a plain
  // 200 and the content.
  peer.script(listing(folder, {davEntry(folder + "task_info.txt", 2)}));
  peer.script(listing(folder, {davEntry(folder + "task_info.txt", 2)}));
  peer.script(test::ScriptedHttpServer::reply(200));
  // The bytes ff and fe cannot occur in UTF-8, so the content is no readable text although the
  // request itself succeeded.
  peer.script(test::ScriptedHttpServer::reply(200, "\xff\xfe"));
  auto downloader = scriptedDownloader();
  std::optional<QString> failure;
  test::await(downloader->updateProjectName(
      Project(1, idA, "SN_X", "SN", "t", phone, QString("p")), "q",
      [&](const QString& text) { failure = text; }, [] { FAIL() << "renamed"; }));
  ASSERT_TRUE(failure);
  EXPECT_FALSE(failure->isEmpty());
  // Without a readable identifier the folder cannot be shown to belong to the record, so no move
  // may be sent.
  for (const auto& request : peer.requests()) EXPECT_NE(request.method, "MOVE");
}

TEST_F(ProjectDownloaderScriptedTest, aRefusedIdentifierUploadSkipsOnlyThatFolder) {
  const QByteArray ok = test::ScriptedHttpServer::reply(200);
  const QByteArray exists = test::ScriptedHttpServer::reply(405);
  peer.script(listing("/", {davEntry("/SN_G/")}));
  peer.script(listing("/SN_G/", {davEntry("/SN_G/refused/"), davEntry("/SN_G/fine/")}));
  // The folder has content but no identifier file, which makes the downloader try to upload one.
  peer.script(listing("/SN_G/refused/", {davEntry("/SN_G/refused/a.las", 3)}));
  // Three requests come before the upload itself. Status 405 is what WebDAV answers when a folder
  // to be created already exists, so it must not stop the upload. The 403 is the reply to the PUT.
  for (const QByteArray& reply : {ok, exists, exists, test::ScriptedHttpServer::reply(403)}) {
    peer.script(reply);
  }
  peer.script(listing("/SN_G/fine/", {davEntry("/SN_G/fine/Description_File.txt", 36)}));
  peer.script(ok);
  peer.script(test::ScriptedHttpServer::reply(200, idB));
  auto downloader = makeDownloader(loopbackSettings(QUrl(peer.url()).port()));
  downloader->init(scanner(SlamDeviceType::sorvik), phone);
  ASSERT_TRUE(test::await(downloader->getAll()));
  ASSERT_GE(peer.requests().size(), 7u);
  // Counting from 0, the root, the sortie and the refused folder are requests 0 to 2, the three
  // preparing ones are 3 to 5, and the PUT is 6.
  EXPECT_EQ(peer.requests()[6].method, "PUT");
  EXPECT_TRUE(peer.requests()[6].target.endsWith("/SN_G/refused/Description_File.txt"));
  EXPECT_EQ(downloader->total(), 1) << "the sortie's other project is still read";
}

TEST_F(ProjectDownloaderScriptedTest, aRootListingThatFailsChangesNoRecordButDownloadStillRenames) {
  addLocal(Project(9, idA, "SN_X", "SN", "t", phone, QString("old")));
  peer.script(listing("/", {davEntry("/SN_X/")}));
  peer.script(listing("/SN_X/", {davEntry("/SN_X/new/")}));
  // The task file holds the identifier of the known record, whose name is still old, so the
  // listing leads to one rename and no addition.
  peer.script(listing("/SN_X/new/", {davEntry("/SN_X/new/task_info.txt", 36)}));
  peer.script(test::ScriptedHttpServer::reply(200));
  peer.script(test::ScriptedHttpServer::reply(200, idA));
  auto downloader = scriptedDownloader();
  downloader->setProjects(records());
  ASSERT_TRUE(test::await(downloader->getAll()));
  ASSERT_EQ(downloader->total(), 1);

  // This getAll fails on the root. It must not drop the rename found by the one before, since the
  // download below still has to carry it out.
  peer.script(test::ScriptedHttpServer::reply(401, "who"));
  const DownloadResult failedAll = test::await(downloader->getAll());
  EXPECT_FALSE(failedAll);

  // download lists the root anew and fails there. The rename needs no listing and is done all the
  // same, so the record changes even though the result is an error.
  peer.script(test::ScriptedHttpServer::reply(500, "down"));
  QStringList failures;
  downloader->setCallbacks({.onGetSorties = {},
                            .onProgress = {},
                            .onSuccess = {},
                            .onFailure = [&](const QString& error) { failures.append(error); }});
  const DownloadResult result = test::await(downloader->download());
  ASSERT_FALSE(result);
  // A status error on the root has a code of its own, apart from the network code for a broken
  // connection.
  EXPECT_EQ(result.error().code, DownloadCode::listing);
  EXPECT_EQ(failures.size(), 1);
  ASSERT_EQ(records().size(), 1u);
  // The record count stays at 1 and the name is the new one, so the existing record was changed in
  // place.
  EXPECT_EQ(records().front().name(), "new");
}

}  // namespace
}  // namespace veyrun
