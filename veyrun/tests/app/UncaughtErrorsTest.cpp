/*
 * Checks which events end up as records in the error file: critical messages, exceptions from
 * guarded calls and detached tasks, and std::terminate. The fixture installs the handlers on an
 * ErrorFile in a temporary folder, each test triggers one kind of event, and the file is read back
 * from disk. Handlers are process-wide, so every install in the test process is paired with an
 * uninstall. Two tests work outside the fixture: one puts its own message handler underneath, the
 * other has to let a child process die.
 */
#include "app/UncaughtErrors.h"

#include <exception>
#include <optional>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>
#include "ScopedState.h"
#include "app/AppFolders.h"
#include "support/LogLines.h"
#include "support/TestTimeout.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

class UncaughtErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = std::make_shared<ErrorFile>(dir.path());
    // The folder has to exist before the handlers go in, since a record may be written from then
    // on.
    ASSERT_TRUE(file->ensureFolder());
    UncaughtErrors::install(file);
  }
  void TearDown() override { UncaughtErrors::uninstall(); }

  QString contents() const {
    QFile f(file->path());
    // A file that can't be opened reads as empty text, so records() gives 0 while nothing has been
    // written.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  int records() const {
    // Counts the heads of records, not lines: with MultilineOption, ^ matches at every line start,
    // and a record that runs on over several stack lines still counts once.
    static const QRegularExpression start(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} UncaughtError E )",
        QRegularExpression::MultilineOption);
    return static_cast<int>(contents().count(start));
  }

  QTemporaryDir dir;
  std::shared_ptr<ErrorFile> file;
};

TEST_F(UncaughtErrorsTest, criticalMessageWritesOneRecordAndGoesOn) {
  qCritical("sensor %d lost", 3);
  EXPECT_EQ(records(), 1);
  EXPECT_TRUE(contents().contains("UncaughtError E sensor 3 lost\n"));
  qWarning("only a warning");
  EXPECT_EQ(records(), 1) << "warnings are not uncaught errors";
}

TEST_F(UncaughtErrorsTest, exceptionFromEventHandlerIsRecordedWithoutStack) {
  // runGuarded catches the exception and returns false in place of the handler's result, so the
  // throw doesn't reach the test.
  const bool handled =
      UncaughtErrors::runGuarded([]() -> bool { throw std::runtime_error("handler broke"); });
  EXPECT_FALSE(handled);
  EXPECT_EQ(records(), 1);
  // endsWith proves that nothing follows the message, so this record has no stack.
  EXPECT_TRUE(contents().endsWith("UncaughtError E handler broke\n"));
}

TEST_F(UncaughtErrorsTest, exceptionFromDetachedTaskIsRecordedWithStackAndCountsAsHandled) {
  // The sleep makes the coroutine throw after detach() has returned, when no caller is left to
  // catch it. The lambda captures nothing, so it may resume after the temporary closure is gone.
  detach([]() -> QCoro::Task<> {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw std::runtime_error("async broke");
  }());
  ASSERT_TRUE(test::waitUntil([&] { return records() == 1; }));
  const QString text = contents();
  // The first stack frame follows the message with no line break between them, hence "broke#0".
  EXPECT_TRUE(text.contains("UncaughtError E async broke#0 ")) << text.toStdString();
}

TEST_F(UncaughtErrorsTest, secretsNeverReachTheErrorFile) {
  qCritical("login failed for {\"phone\":\"1\",\"token\":\"tok-xyz\"}");
  EXPECT_EQ(records(), 1);
  EXPECT_FALSE(contents().contains("tok-xyz"));
}

TEST(UncaughtErrorsConsoleTest, theConsoleReportGetsTheRedactedText) {
  // A lambda that captures can't become a QtMessageHandler, so the list is static; it is cleared
  // because it would outlive one run of the test when tests are repeated.
  static QStringList shown;
  shown.clear();
  const QtMessageHandler before = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { shown << text; });
  QTemporaryDir dir;
  auto file = std::make_shared<ErrorFile>(dir.path());
  ASSERT_TRUE(file->ensureFolder());
  // Installed after the capturing handler, so that this one is the earlier handler to which the
  // console text is passed on. The removal below goes in the reverse order.
  UncaughtErrors::install(file);

  qWarning("joined with {\"password\":\"hunter2\"}");
  qCritical("login failed {token: ab, cd}");

  UncaughtErrors::uninstall();
  qInstallMessageHandler(before);
  // Warnings are redacted too, though they make no record. In the unquoted form the value "ab, cd"
  // is masked whole, past its comma.
  EXPECT_EQ(shown, (QStringList{R"(joined with {"password":"***"})", "login failed {token: ***}"}));
}

// The child is the test binary run again for this test alone; it finds the
// parent's folder in the variable.
constexpr const char* terminateFolderVariable = "VEYRUN_UNCAUGHT_TEST_FOLDER";

TEST(UncaughtErrorsDeathTest, theAppLogIsOnDiskBeforeTheRecordOfATerminate) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::optional<QTemporaryDir> parentFolder;
  std::optional<veyrun_test::Restorer> variable;
  // The parent finds the variable unset, makes the folder and publishes its path. The child
  // inherits the variable and skips this block, so it neither makes nor deletes a folder of its
  // own, and both work out the same paths below.
  if (!qEnvironmentVariableIsSet(terminateFolderVariable)) {
    parentFolder.emplace();
    variable.emplace(veyrun_test::keepEnvironment(terminateFolderVariable));
    qputenv(terminateFolderVariable, QFile::encodeName(parentFolder->path()));
  }
  const QDir root(qEnvironmentVariable(terminateFolderVariable));
  AppFolders folders;
  folders.appSupport = root.filePath("support");
  folders.documents = root.filePath("documents");
  folders.temporary = root.filePath("temp");
  folders.executableDir = root.filePath("bin");
  // Lines with a secret cost the writer far more than the caller, so most are
  // still queued when the process ends.
  constexpr int lineCount = 20000;

  // The block runs in the child alone; the parent waits for its death and then reads the files. An
  // exit with 3 also counts as a death here, so a folder that couldn't be made shows up in the
  // parent's file checks.
  EXPECT_DEATH(
      {
        AppFolders::set(folders);
        auto file = std::make_shared<ErrorFile>(folders.executableDir);
        if (!file->ensureFolder()) std::exit(3);
        UncaughtErrors::install(file);
        for (int n = 0; n < lineCount; ++n) {
          LogUtils::i(QStringLiteral("Probe"), QStringLiteral("burst"),
                      QString("{token: %1}").arg(n));
        }
        std::terminate();
      },
      "");
  variable.reset();

  // Redaction turns {token: 0} to {token: 19999} into one and the same text, so a single filter
  // counts them all; any line still queued at the end would make the count fall short.
  EXPECT_EQ(test::logLines(folders.appSupport).filter("I Probe::burst {token: ***}").size(),
            lineCount);
  QFile errors(QDir(folders.executableDir).filePath("log/error.txt"));
  ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
  EXPECT_TRUE(
      errors.readAll().contains(" UncaughtError E terminate called without an active exception"));
}

TEST(ErrorFileTest, startLineNamesThisPlatformAndAppends) {
  QTemporaryDir dir;
  // "bin" doesn't exist yet inside the temporary folder, so ensureFolder() has to create it as
  // well.
  const ErrorFile file(QDir(dir.path()).filePath("bin"));
  ASSERT_TRUE(file.ensureFolder());
  ASSERT_TRUE(file.appendLine(ErrorFile::startLine()));
  ASSERT_TRUE(file.appendLine(ErrorFile::startLine()));
  QFile f(file.path());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "Running on linux\nRunning on linux\n");
}

}  // namespace
}  // namespace veyrun
