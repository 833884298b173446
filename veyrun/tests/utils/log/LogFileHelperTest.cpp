/*
 * Checks how the log folder is packed into zip archives, both for upload into the temporary folder
 * and for export into a folder of choice. The tests fill a private log folder through the real log
 * writers or with plain files, run the packing coroutine to its end and read the archive back with
 * tools outside the program, Python's zipfile and unzip. Other tests cover names, links, failures
 * and the thread the caller resumes on. The last test starts this same program as a child, kills
 * it while it packs and checks what is left on disk.
 */
#include "utils/log/LogFileHelper.h"

#include <csignal>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "kavo/common/log/OvLogWriter.h"
#include "support/TestTimeout.h"
#include "utils/log/AppLogFolder.h"

namespace veyrun {
namespace {

using test::AppLogFolder;

// Entry names and sizes as an independent reader sees them, after it checked
// every entry's CRC; empty on any complaint.
QStringList listArchive(const QString& path) {
  QProcess lister;
  // testzip returns the first damaged entry or None. A failed assert ends Python with a non-zero
  // exit code, which the check below turns into a test failure.
  lister.start("python3", {"-c",
                           "import zipfile,sys\n"
                           "z = zipfile.ZipFile(sys.argv[1])\n"
                           "assert z.testzip() is None\n"
                           "print('\\n'.join(f'{i.filename} {i.file_size}' for i in z.infolist()))",
                           path});
  if (!lister.waitForFinished(int(test::longWait.count())) || lister.exitCode() != 0) {
    ADD_FAILURE() << lister.readAllStandardError().toStdString();
    return {};
  }
  QStringList lines = QString::fromUtf8(lister.readAllStandardOutput()).split('\n');
  // Python's print ends with a newline, so split leaves an empty string at the end. For an archive
  // without entries that would otherwise count as one.
  lines.removeAll(QString());
  return lines;
}

// Blocks until the upload archive is finished. Tests that need the running task itself call
// LogFileHelper::zipLog directly.
Result<QString, LogArchiveError> zipLog() {
  return test::await(LogFileHelper::zipLog());
}

// Lists files and folders of other names as well, so that a staging folder or part file left
// behind makes a comparison fail.
QStringList zipsIn(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

// Each entry as "name method md5" (method 8 is Deflate; folders have no
// md5), read by Python's zipfile after it checked every CRC.
QStringList describeArchive(const QString& path) {
  QProcess lister;
  lister.start("python3", {"-c",
                           "import zipfile,sys,hashlib\n"
                           "z = zipfile.ZipFile(sys.argv[1])\n"
                           "assert z.testzip() is None\n"
                           "for i in z.infolist():\n"
                           "  d = '' if i.is_dir() else hashlib.md5(z.read(i)).hexdigest()\n"
                           "  print(i.filename, i.compress_type, d)",
                           path});
  if (!lister.waitForFinished(int(test::longWait.count())) || lister.exitCode() != 0) {
    ADD_FAILURE() << lister.readAllStandardError().toStdString();
    return {};
  }
  QStringList lines = QString::fromUtf8(lister.readAllStandardOutput()).split('\n');
  lines.removeAll(QString());
  return lines;
}

// Lower-case hex, the form in which Python's hexdigest prints it.
QString md5Of(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// A second reader beside Python. A missing tool or a timeout counts as a failed test of the
// archive.
bool unzipTestPasses(const QString& path) {
  QProcess unzip;
  unzip.start("unzip", {"-t", path});
  return unzip.waitForFinished(int(test::longWait.count())) && unzip.exitCode() == 0;
}

// A log folder as the field has it: ring files of the real writer, a nested
// folder, an empty one, a non-ASCII name, and links to a file and a folder
// outside that must not be followed.
struct FieldLogFolder {
  // Members are built before the constructor body runs, so the lines saved there land below this
  // test's folders.
  AppLogFolder folder;
  QTemporaryDir outside;
  QByteArray nested = "nested bytes";
  QByteArray unicode = "unicode bytes";

  FieldLogFolder() {
    kavo::OvLogWriter::get("app").save("app line");
    kavo::OvLogWriter::get("rtk").save("rtk line");
    AppLogFolder::write(folder.logFile("older/deeper/extra.txt"), nested);
    AppLogFolder::write(folder.logFile(QString::fromUtf8("日志_é.txt")), unicode);
    QDir().mkpath(folder.logFile("empty"));
    const QString secret = QDir(outside.path()).filePath("secret.txt");
    AppLogFolder::write(secret, "a9c07e3 outside password");
    // Following either link would bring the outside file into the archive, as linked.txt or below
    // linked_dir.
    QFile::link(secret, folder.logFile("linked.txt"));
    QFile::link(outside.path(), folder.logFile("linked_dir"));
  }
  // Goes through readLog, which flushes the writers first, so the digest covers the line that save
  // had only queued.
  [[nodiscard]] QString appMd5() const { return md5Of(folder.readLog("app_0.txt")); }
  [[nodiscard]] QString rtkMd5() const { return md5Of(folder.readLog("rtk_0.txt")); }
};

TEST(LogFileHelperTest, theExportArchiveHoldsFoldersAndDeflatedFilesButNoLinks) {
  const FieldLogFolder field;
  // The test does not create this path; zipLogTo has to make the folders itself.
  const QString target = field.folder.folders().documents + "/Export/VEYRUN/Log";

  const auto archive = test::await(LogFileHelper::zipLogTo(target, FolderEntries::include));

  ASSERT_TRUE(archive) << archive.error().detail.toStdString();
  EXPECT_EQ(QFileInfo(*archive).path(), target);
  EXPECT_TRUE(unzipTestPasses(*archive));
  const QStringList entries = describeArchive(*archive);
  // Compared as sets because the order of the entries is not part of the contract. A folder has
  // method 0 and no digest, so its line ends in a blank, as in "empty/ 0 ".
  EXPECT_EQ(QSet<QString>(entries.begin(), entries.end()),
            (QSet<QString>{
                "app_0.txt 8 " + field.appMd5(),
                "rtk_0.txt 8 " + field.rtkMd5(),
                "empty/ 0 ",
                "older/ 0 ",
                "older/deeper/ 0 ",
                "older/deeper/extra.txt 8 " + md5Of(field.nested),
                QString::fromUtf8("日志_é.txt 8 ") + md5Of(field.unicode),
            }));
  QFile bytes(*archive);
  ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
  // A zip file stores entry names uncompressed, so searching the raw bytes finds the name of
  // either link.
  EXPECT_FALSE(bytes.readAll().contains("linked"));
  EXPECT_EQ(zipsIn(target), QStringList{QFileInfo(*archive).fileName()});
}

TEST(LogFileHelperTest, theUploadArchiveListsFilesOnlyAndSkipsLinksToo) {
  const FieldLogFolder field;

  const auto archive = zipLog();

  ASSERT_TRUE(archive) << archive.error().detail.toStdString();
  const QStringList entries = describeArchive(*archive);
  // Without folder entries the empty folder leaves no trace, and older/deeper appears just as part
  // of a file's path.
  EXPECT_EQ(QSet<QString>(entries.begin(), entries.end()),
            (QSet<QString>{
                "app_0.txt 8 " + field.appMd5(),
                "rtk_0.txt 8 " + field.rtkMd5(),
                "older/deeper/extra.txt 8 " + md5Of(field.nested),
                QString::fromUtf8("日志_é.txt 8 ") + md5Of(field.unicode),
            }));
}

TEST(LogFileHelperTest, anArchiveFolderThatCannotBeMadeFailsAndLeavesNothing) {
  const AppLogFolder folder;
  kavo::OvLogWriter::get("app").save("app line");
  const QString blocked = folder.folders().documents + "/Export";
  // A plain file where a folder is needed makes creating the path below it fail.
  ASSERT_TRUE(AppLogFolder::write(blocked, "a file in the way"));

  const auto archive =
      test::await(LogFileHelper::zipLogTo(blocked + "/VEYRUN/Log", FolderEntries::include));

  ASSERT_FALSE(archive);
  EXPECT_EQ(archive.error().code, LogArchiveError::CreateFailed);
  EXPECT_TRUE(archive.error().detail.contains("Export")) << archive.error().detail.toStdString();
  // The file in the way must be neither removed nor overwritten.
  EXPECT_EQ(folder.read(blocked), "a file in the way");
}

TEST(LogFileHelperTest, archivesEveryFileBelowTheLogFolderUnderItsRelativePath) {
  const AppLogFolder folder;
  kavo::OvLogWriter::get("app").save("app line");
  kavo::OvLogWriter::get("rtk").save("rtk line");
  ASSERT_TRUE(folder.write(folder.logFile("older/extra.txt"), "12345"));

  const auto archive = zipLog();

  ASSERT_TRUE(archive) << archive.error().detail.toStdString();
  EXPECT_EQ(QFileInfo(*archive).path(), folder.folders().temporary);
  // The name is the local time to the second, with a number added when that name is taken.
  EXPECT_TRUE(QRegularExpression(R"(^\d\d-\d\d-\d\d_\d\d-\d\d-\d\d(_\d+)?\.zip$)")
                  .match(QFileInfo(*archive).fileName())
                  .hasMatch())
      << archive->toStdString();
  const QStringList entries = listArchive(*archive);
  // "app line" is 8 bytes and its line end adds 2, hence 10.
  EXPECT_EQ(QSet<QString>(entries.begin(), entries.end()),
            (QSet<QString>{"app_0.txt 10", "rtk_0.txt 10", "older/extra.txt 5"}));
  EXPECT_EQ(zipsIn(folder.folders().temporary), QStringList{QFileInfo(*archive).fileName()});
}

TEST(LogFileHelperTest, twoArchivesStartedInTheSameSecondBothExist) {
  const AppLogFolder folder;
  kavo::OvLogWriter::get("app").save("app line");

  // Tasks run to their first wait at once, so both choose their name now.
  auto firstTask = LogFileHelper::zipLog();
  auto secondTask = LogFileHelper::zipLog();
  // Awaited only after both tasks have started; awaiting the first one earlier would let the
  // second choose its name in a later second.
  const auto first = test::await(std::move(firstTask));
  const auto second = test::await(std::move(secondTask));

  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_EQ(listArchive(*first), QStringList{"app_0.txt 10"});
  EXPECT_EQ(listArchive(*second), QStringList{"app_0.txt 10"});
}

TEST(LogFileHelperTest, neverReplacesAnArchiveOfTheSameName) {
  const AppLogFolder folder;
  kavo::OvLogWriter::get("app").save("app line");
  // Taken names for this second and the next two, in case the clock moves on.
  const QDateTime now = QDateTime::currentDateTime();
  QStringList taken;
  for (int s = 0; s < 3; ++s) {
    taken << now.addSecs(s).toString("yy-MM-dd_HH-mm-ss") + ".zip";
    ASSERT_TRUE(folder.write(QDir(folder.folders().temporary).filePath(taken.last()), "keep"));
  }

  const auto archive = zipLog();

  ASSERT_TRUE(archive);
  EXPECT_FALSE(taken.contains(QFileInfo(*archive).fileName()));
  // Whichever of the three prepared seconds is current, its plain name is taken, so the first free
  // one ends in _1.
  EXPECT_TRUE(QFileInfo(*archive).fileName().contains("_1.zip")) << archive->toStdString();
  for (const QString& name : taken) {
    EXPECT_EQ(folder.read(QDir(folder.folders().temporary).filePath(name)), "keep");
  }
  EXPECT_EQ(listArchive(*archive), QStringList{"app_0.txt 10"});
}

TEST(LogFileHelperTest, packsOnAWorkerAndHandsTheResultBackOnTheCallersThread) {
  const AppLogFolder folder;
  // Bytes that do not compress, so copying and packing take a while.
  QRandomGenerator random(20240501);
  for (int n = 0; n < 4; ++n) {
    QByteArray bytes(4 * 1024 * 1024, Qt::Uninitialized);
    // fillRange counts quint32 values and not bytes: 4 MiB are 1048576 of them.
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    ASSERT_TRUE(folder.write(folder.logFile(QString("older/part_%1.bin").arg(n)), bytes));
  }
  // The worker's copy of the folder exists only while it packs; the caller's
  // event loop can see it only if the packing leaves that loop running.
  bool sawThePacking = false;
  QTimer poll;
  // The timer belongs to the caller's thread and fires only while that thread's event loop runs.
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!QDir(folder.folders().temporary).entryList({"log-archive-*"}, QDir::Dirs).isEmpty()) {
      sawThePacking = true;
    }
  });
  poll.start();
  QThread* resumedOn = nullptr;

  // The coroutine reads its captures through the lambda object, a temporary that lives until this
  // whole statement ends. Awaiting in the same statement keeps it alive for as long as the
  // coroutine needs it.
  const auto archive = test::await([&]() -> QCoro::Task<Result<QString, LogArchiveError>> {
    auto packed = co_await LogFileHelper::zipLog();
    // Recorded straight after co_await, before anything else could switch threads.
    resumedOn = QThread::currentThread();
    co_return packed;
  }());

  ASSERT_TRUE(archive) << archive.error().detail.toStdString();
  EXPECT_TRUE(sawThePacking);
  EXPECT_EQ(resumedOn, QThread::currentThread());
  EXPECT_EQ(listArchive(*archive).size(), 4);
}

TEST(LogFileHelperTest, anEmptyLogFolderGivesAnEmptyArchive) {
  const AppLogFolder folder;

  const auto archive = zipLog();

  ASSERT_TRUE(archive);
  EXPECT_TRUE(QFileInfo::exists(*archive));
  // listArchive also returns an empty list on trouble, but it reports a failure then, so this
  // stands for a readable archive with no entries.
  EXPECT_EQ(listArchive(*archive), QStringList{});
}

TEST(LogFileHelperTest, aMissingLogFolderFailsAndLeavesNoArchive) {
  const AppLogFolder folder;
  // With a file in the folder's place the log folder cannot be created either, so this is an error
  // and not the empty archive of the test above.
  ASSERT_TRUE(folder.blockLogFolder());

  const auto archive = zipLog();

  ASSERT_FALSE(archive);
  EXPECT_EQ(archive.error().code, LogArchiveError::LogFolderUnavailable);
  EXPECT_EQ(zipsIn(folder.folders().temporary), QStringList{});
}

// Run as a child by the kill test: archives the log folder of the folders it is given until it
// ends or is killed.
TEST(LogFileHelperChild, archivesUntilKilled) {
  const QString root = qEnvironmentVariable("VEYRUN_LOG_CHILD_ROOT");
  // In a normal run the variable is not set and the test steps aside.
  if (root.isEmpty()) GTEST_SKIP() << "only run as the kill test's child";
  AppFolders folders;
  // These paths must name the same folders the parent test uses, because it looks for the results
  // in its own documents and temporary folders.
  folders.appSupport = root + "/support";
  folders.documents = root + "/documents";
  folders.temporary = root + "/temp";
  folders.executableDir = root + "/bin";
  folders.cache = root + "/cache";
  AppFolders::set(folders);
  std::printf("archiving\n");
  // Output to a pipe is buffered; without the flush the line could stay in the child while the
  // parent waits for it.
  std::fflush(stdout);
  const auto archive =
      test::await(LogFileHelper::zipLogTo(folders.documents + "/Export", FolderEntries::include));
  std::printf(archive ? "archived\n" : "failed\n");
}

// Archives killed at random moments (while the name is held, while packing, while libzip writes
// its file): no file ever stands under an archive's name unless it is a whole archive, and
// the next start removes the part files and the staged log copies they left.
TEST(LogFileHelperTest, aKilledArchiveNeverLeavesAPartUnderItsNameAndTheNextStartRemovesIt) {
  const AppLogFolder field;
  QRandomGenerator seeded(87);
  for (int file = 0; file < 6; ++file) {
    QByteArray bytes(6 * 1024 * 1024, Qt::Uninitialized);
    // Keeping six of the eight random bits leaves data that deflates to about three quarters. With
    // 36 MiB in all, packing lasts long enough to be interrupted.
    for (auto& byte : bytes) byte = char(seeded.generate() & 0x3f);
    AppLogFolder::write(field.logFile(QStringLiteral("ring_%1.txt").arg(file)), bytes);
  }
  // The child gets the common parent folder and builds its paths from it.
  const QString root = QFileInfo(field.folders().documents).path();
  const QString target = field.folders().documents + "/Export";
  int kills = 0;
  for (int round = 0; round < 8; ++round) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VEYRUN_LOG_CHILD_ROOT", root);
    child.setProcessEnvironment(env);
    // Runs this very test binary again, limited to the child test.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=LogFileHelperChild.archivesUntilKilled"});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForReadyRead(int(test::longWait.count())));
    // The name is held for a second, then the copies and the packing take a while.
    child.waitForFinished(int(QRandomGenerator::global()->bounded(100, 2500)));
    // The child may have finished within the random wait of 100 to 2499 ms. Then there is nothing
    // to kill and the round is not counted, but its archive is still checked.
    if (child.state() == QProcess::Running) {
      ::kill(pid_t(child.processId()), SIGKILL);
      // Waits for the killed process to be gone, so that nothing is still being written when the
      // folder is read.
      child.waitForFinished(int(test::longWait.count()));
      ++kills;
    }
    for (const QString& name : zipsIn(target)) {
      // Part files under other names are allowed between rounds; whatever ends in .zip has to be
      // complete.
      if (name.endsWith(".zip")) {
        EXPECT_TRUE(unzipTestPasses(QDir(target).filePath(name)))
            << "round " << round << ": " << name.toStdString() << " is no whole archive";
      }
    }
  }
  // If each child finished in time, the rounds would say nothing about interrupted archives.
  EXPECT_GT(kills, 0);
  // Each call clears one folder, so the target and the temporary folder with the staged copies
  // both need one.
  LogFileHelper::removeLeftovers(target);
  LogFileHelper::removeLeftovers(field.folders().temporary);
  for (const QString& name : zipsIn(target)) {
    // The cleanup must leave the finished archives in place and take only the rest.
    EXPECT_TRUE(name.endsWith(".zip")) << name.toStdString();
  }
  EXPECT_EQ(zipsIn(field.folders().temporary), QStringList{});
  std::printf("%d kills in 8 archives; %lld whole archives kept\n", kills,
              static_cast<long long>(zipsIn(target).size()));
}

}  // namespace
}  // namespace veyrun
