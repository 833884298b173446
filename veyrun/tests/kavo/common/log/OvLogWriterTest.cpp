/*
 * Tests the log writers, one for each tag, which queue lines and put them into the tag's ring file
 * on a thread of their own. save() takes a line as it is, write() adds time, zone and tag, and
 * both mask secrets. flush() waits for the queued lines and reports whether they could be written.
 * The writers outlive a single test, so each test first points them at a fresh folder, and reading
 * through that folder flushes them all.
 */
#include "kavo/common/log/OvLogWriter.h"

#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ScopedState.h"
#include "kavo/common/log/LogTestFolder.h"
#include "support/TestTimeout.h"

namespace kavo {
namespace {

using test::LogTestFolder;

TEST(OvLogWriterTest, keepsOneWriterPerTag) {
  OvLogWriter& rtk = OvLogWriter::get("rtk");
  EXPECT_EQ(&OvLogWriter::get("rtk"), &rtk);
  EXPECT_NE(&OvLogWriter::get("app"), &rtk);
  EXPECT_EQ(rtk.tag, "rtk");
}

TEST(OvLogWriterTest, saveAppendsTheTextAndOneLineEndUnchanged) {
  const LogTestFolder folder;
  OvLogWriter& writer = OvLogWriter::get("app");

  writer.save("first");
  // Line ends inside the text stay as they are; only the one closing the line is added.
  writer.save(QString::fromUtf8("two\r\nlines\n, 中文 \t\x01 end"));

  EXPECT_EQ(folder.read("app_0.txt"), QByteArray("first\r\ntwo\r\nlines\n, ") +
                                          QString::fromUtf8("中文").toUtf8() + " \t\x01 end\r\n");
}

TEST(OvLogWriterTest, keepsThreeRingsInOneFolder) {
  const LogTestFolder folder;

  for (const char* tag : {"app", "deviceLog", "rtk"}) {
    OvLogWriter::get(tag).save(QString("line of %1").arg(tag));
  }

  EXPECT_EQ(folder.read("app_0.txt"), "line of app\r\n");
  EXPECT_EQ(folder.read("deviceLog_0.txt"), "line of deviceLog\r\n");
  EXPECT_EQ(folder.read("rtk_0.txt"), "line of rtk\r\n");
}

TEST(OvLogWriterTest, writeLaysOutTimeZoneTagAndMessage) {
  const LogTestFolder folder;

  OvLogWriter::get("rtk").write("Probe:connect", "a\nb");

  const QString text = QString::fromUtf8(folder.read("rtk_0.txt"));
  const QRegularExpression layout(
      R"(^\d{4}\.\d\d\.\d\d \d\d:\d\d:\d\d\.\d{3}[+-]\d\d Probe:connect a\nb\r\n$)");
  EXPECT_TRUE(layout.match(text).hasMatch()) << text.toStdString();
}

TEST(OvLogWriterTest, linesFromSeveralThreadsStayWholeAndInOrder) {
  const LogTestFolder folder;
  constexpr int threadCount = 4;
  constexpr int linesPerThread = 250;

  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t) {
    threads.emplace_back([t] {
      for (int n = 0; n < linesPerThread; ++n) {
        // Thread number, running number and forty equal letters: a line torn or mixed with another
        // breaks this pattern.
        OvLogWriter::get("app").save(
            QString("t%1 %2 %3").arg(t).arg(n).arg(QString(40, QChar('a' + t))));
      }
    });
  }
  for (auto& thread : threads) thread.join();

  QStringList lines = QString::fromUtf8(folder.read("app_0.txt")).split("\r\n");
  // The file closes with a line end, so the split leaves one empty last part; anything else there
  // would be an unfinished line.
  ASSERT_EQ(lines.takeLast(), "");
  ASSERT_EQ(lines.size(), threadCount * linesPerThread);
  std::vector<int> next(threadCount, 0);
  // The group takes the first letter and the back reference the other 39.
  const QRegularExpression shape(R"(^t(\d) (\d+) ([a-d])\3{39}$)");
  for (const QString& text : lines) {
    const auto match = shape.match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    const int t = match.captured(1).toInt();
    // Order is promised only within a thread; lines of different threads may mix freely.
    EXPECT_EQ(match.captured(2).toInt(), next[t]++) << text.toStdString();
  }
}

TEST(OvLogWriterTest, aFolderThatCannotBeWrittenFailsTheSaveAndTheWriterGoesOn) {
  const LogTestFolder folder;
  {
    // A plain file where the log folder belongs keeps the folder from being made.
    QFile blocker(folder.logDir());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  OvLogWriter& writer = OvLogWriter::get("rtk");

  writer.save("lost");
  // save() itself reports nothing here; the failure shows in the next flush().
  const auto saved = writer.flush();
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().code, LogFileError::FolderUnavailable);
  writer.write("Probe:", "also lost");  // returns; the failure only reaches the console
  EXPECT_FALSE(writer.flush());

  ASSERT_TRUE(QFile::remove(folder.logDir()));
  writer.save("kept");
  EXPECT_TRUE(writer.flush());
  // The failed lines were dropped, not kept for a later try, so the file holds only the new one.
  EXPECT_EQ(folder.read("rtk_0.txt"), "kept\r\n");
}

TEST(OvLogWriterTest, masksSecretsOfEveryPath) {
  const LogTestFolder folder;

  OvLogWriter::get("app").save(R"(login {"token":"abc123"})");
  OvLogWriter::get("rtk").write("Caster:", "password=hunter2&user=u");

  EXPECT_EQ(folder.read("app_0.txt"), R"(login {"token":"***"})"
                                      "\r\n");
  const QByteArray rtk = folder.read("rtk_0.txt");
  EXPECT_FALSE(rtk.contains("hunter2")) << rtk.toStdString();
  EXPECT_TRUE(rtk.endsWith(" Caster: password=***&user=u\r\n")) << rtk.toStdString();
}

// Polls until pred() holds or the wait ends, off any event loop.
template <class Pred>
bool pollUntil(Pred pred, std::chrono::milliseconds limit) {
  const QDeadlineTimer deadline(limit);
  while (!pred() && !deadline.hasExpired())
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // One more look after the deadline, so a condition that came true during the last sleep still
  // counts.
  return pred();
}

// Lines are written on their own, not only when someone flushes.
TEST(OvLogWriterTest, aLoneLineReachesItsFileWithoutAFlush) {
  const LogTestFolder folder;
  OvLogWriter& writer = OvLogWriter::get("app");
  // Once through a flush the thread waits for the next line.
  writer.save("first");
  ASSERT_TRUE(writer.flush());
  writer.save("alone");

  // Reads the file directly, because the folder's read() flushes and would hide a writer that
  // waits for a flush.
  const auto onDisk = [&] {
    QFile file(folder.file("app_0.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  EXPECT_TRUE(pollUntil([&] { return onDisk() == "first\r\nalone\r\n"; }, veyrun::test::longWait))
      << onDisk().toStdString();
}

// A ring file that is a FIFO without a reader stalls whoever opens it to write.
TEST(OvLogWriterTest, aStalledRingFileHoldsUpNeitherTheCallerNorTheOtherRings) {
  const LogTestFolder folder;
  ASSERT_TRUE(QDir().mkpath(folder.logDir()));
  const QByteArray fifo = QFile::encodeName(folder.file("stalled_0.txt"));
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);

  std::atomic<bool> returned{false};
  // On a thread of its own, so a save() that waits for the file cannot hang the test.
  std::thread caller([&] {
    OvLogWriter::get("stalled").save("held");
    returned = true;
  });
  const bool callerReturned = pollUntil([&] { return returned.load(); }, veyrun::test::shortWait);
  QByteArray otherRing;
  // If save() is stuck, the other ring is left alone, as it might block the test too; the checks
  // at the end report it.
  if (callerReturned) {
    OvLogWriter::get("rtk").save("other ring");
    ASSERT_TRUE(OvLogWriter::get("rtk").flush());
    // Not through the folder's read(), whose flush of all writers would wait for the stalled one.
    QFile rtk(folder.file("rtk_0.txt"));
    if (rtk.open(QIODevice::ReadOnly)) otherRing = rtk.readAll();
  }

  // A reader lets the stalled open go on, and the held line arrives.
  const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  QByteArray held;
  pollUntil(
      [&] {
        char chunk[64];
        const ssize_t got = ::read(reader, chunk, sizeof chunk);
        if (got > 0) held.append(chunk, got);
        return held.endsWith("\r\n");
      },
      veyrun::test::longWait);
  caller.join();
  EXPECT_TRUE(OvLogWriter::get("stalled").flush());
  ::close(reader);

  // Checked only now, with the thread joined and the pipe closed, so a failure leaves nothing
  // running.
  EXPECT_TRUE(callerReturned) << "save() waited for the file";
  EXPECT_EQ(otherRing, "other ring\r\n");
  EXPECT_EQ(held, "held\r\n");
}

TEST(OvLogWriterTest, aRingFileRemovedByHandIsMadeAgainWithinTheCheckInterval) {
  const LogTestFolder folder;
  OvLogWriter& writer = OvLogWriter::get("app");
  writer.save("before");
  ASSERT_EQ(folder.read("app_0.txt"), "before\r\n");
  // The writer may still hold the file open, and on POSIX systems it can go on writing to a file
  // that no longer has a name.
  ASSERT_TRUE(QFile::remove(folder.file("app_0.txt")));

  // Lines before the next check go to the removed file and are lost with it.
  int sent = 0;
  const bool madeAgain = pollUntil(
      [&] {
        writer.save(QString("after %1").arg(sent++));
        // The read flushes first, so the line just saved is already in the file if the file exists
        // again.
        return !folder.read("app_0.txt").isEmpty();
      },
      3 * OvLogWriter::diskCheckInterval);

  ASSERT_TRUE(madeAgain);
  const QByteArray text = folder.read("app_0.txt");
  EXPECT_TRUE(text.startsWith("after ")) << text.toStdString();
  // sent is already one past the last line: after four polls it is 4, and the file must end with
  // "after 3".
  EXPECT_TRUE(text.endsWith(QString("after %1\r\n").arg(sent - 1).toUtf8())) << text.toStdString();
}

// The child is the test binary run again for this test alone; it finds the
// parent's folder in the variable.
constexpr const char* exitFolderVariable = "VEYRUN_LOG_EXIT_TEST_FOLDER";

TEST(OvLogWriterDeathTest, linesQueuedBeforeANormalExitAreAllWritten) {
  // This style starts the binary anew instead of only forking, since a forked child would lack the
  // writer threads of its parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::optional<QTemporaryDir> parentFolder;
  std::optional<veyrun_test::Restorer> variable;
  // Only the parent makes the folder and so removes it; the child finds the variable set and must
  // leave the folder for the parent to read.
  if (!qEnvironmentVariableIsSet(exitFolderVariable)) {
    parentFolder.emplace();
    variable.emplace(veyrun_test::keepEnvironment(exitFolderVariable));
    qputenv(exitFolderVariable, QFile::encodeName(parentFolder->path()));
  }
  const QString support = qEnvironmentVariable(exitFolderVariable);
  // Lines with a secret cost the writer far more than the caller, so most are
  // still queued at the exit.
  constexpr int lineCount = 20000;

  // The child calls no flush(), so only the work done during std::exit can bring the remaining
  // lines to the file.
  EXPECT_EXIT(
      {
        OvLogger::setAppSupportDir(support);
        OvLogWriter& writer = OvLogWriter::get("exiting");
        for (int n = 0; n < lineCount; ++n) writer.save(QString("{token: %1}").arg(n));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // Put back before the checks, so that a failed one cannot leave the variable set and make a
  // repeated run take itself for the child.
  variable.reset();

  QFile log(QDir(support).filePath("log/exiting_0.txt"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromUtf8(log.readAll()).split("\r\n");
  ASSERT_EQ(lines.takeLast(), "");
  ASSERT_EQ(lines.size(), lineCount);
  // Each line must also be masked, so the exit may not write the rest of the queue unredacted.
  EXPECT_EQ(lines.filter("{token: ***}").size(), lineCount);
}

}  // namespace
}  // namespace kavo
