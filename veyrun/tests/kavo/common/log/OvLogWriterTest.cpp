#include "kavo/common/log/OvLogWriter.h"

#include <thread>
#include <vector>

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "kavo/common/log/LogTestFolder.h"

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

  ASSERT_TRUE(writer.save("first"));
  ASSERT_TRUE(writer.save(QString::fromUtf8("two\r\nlines\n, 中文 \t\x01 end")));

  EXPECT_EQ(folder.read("app_0.txt"), QByteArray("first\r\ntwo\r\nlines\n, ") +
                                          QString::fromUtf8("中文").toUtf8() + " \t\x01 end\r\n");
}

TEST(OvLogWriterTest, keepsThreeRingsInOneFolder) {
  const LogTestFolder folder;

  for (const char* tag : {"app", "deviceLog", "rtk"}) {
    ASSERT_TRUE(OvLogWriter::get(tag).save(QString("line of %1").arg(tag)));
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
        static_cast<void>(OvLogWriter::get("app").save(
            QString("t%1 %2 %3").arg(t).arg(n).arg(QString(40, QChar('a' + t)))));
      }
    });
  }
  for (auto& thread : threads) thread.join();

  QStringList lines = QString::fromUtf8(folder.read("app_0.txt")).split("\r\n");
  ASSERT_EQ(lines.takeLast(), "");
  ASSERT_EQ(lines.size(), threadCount * linesPerThread);
  std::vector<int> next(threadCount, 0);
  const QRegularExpression shape(R"(^t(\d) (\d+) ([a-d])\3{39}$)");
  for (const QString& text : lines) {
    const auto match = shape.match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    const int t = match.captured(1).toInt();
    EXPECT_EQ(match.captured(2).toInt(), next[t]++) << text.toStdString();
  }
}

TEST(OvLogWriterTest, aFolderThatCannotBeWrittenFailsTheSaveAndTheWriterGoesOn) {
  const LogTestFolder folder;
  {
    QFile blocker(folder.logDir());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  OvLogWriter& writer = OvLogWriter::get("rtk");

  const auto saved = writer.save("lost");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().code, LogFileError::FolderUnavailable);
  writer.write("Probe:", "also lost");  // returns; the failure only reaches the console

  ASSERT_TRUE(QFile::remove(folder.logDir()));
  EXPECT_TRUE(writer.save("kept"));
  EXPECT_EQ(folder.read("rtk_0.txt"), "kept\r\n");
}

TEST(OvLogWriterTest, masksSecretsOfEveryPath) {
  const LogTestFolder folder;

  ASSERT_TRUE(OvLogWriter::get("app").save(R"(login {"token":"abc123"})"));
  OvLogWriter::get("rtk").write("Caster:", "password=hunter2&user=u");

  EXPECT_EQ(folder.read("app_0.txt"), R"(login {"token":"***"})"
                                      "\r\n");
  const QByteArray rtk = folder.read("rtk_0.txt");
  EXPECT_FALSE(rtk.contains("hunter2")) << rtk.toStdString();
  EXPECT_TRUE(rtk.endsWith(" Caster: password=***&user=u\r\n")) << rtk.toStdString();
}

}  // namespace
}  // namespace kavo
