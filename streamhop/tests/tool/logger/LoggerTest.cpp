/*
 * Drives the process-wide logger through Init and the Log functions and reads back the files or
 * console text it produces. Most of the checks parse the lines with records, which relies on
 * exactly one .log file lying in the log folder. The logger outlives a test, so TearDown points it
 * elsewhere. Covered are member order, caller and stack trace, level filter, masking, file naming
 * and the console path.
 */
#include "tool/logger/Logger.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/Python.h"

namespace streamhop {
namespace {

// Python's json module reads each line and reports its member names in file order.
constexpr const char* memberOrderScript = R"(
import json, sys
for line in sys.stdin:
    pairs = json.loads(line, object_pairs_hook=lambda p: p)
    print(",".join(k for k, _ in pairs))
)";

class LoggerTest : public ::testing::Test {
 protected:
  // Swaps in another logger while dir still exists, so this test's level, mask and console output
  // do not carry over.
  void TearDown() override { Init(dir.filePath("after"), "info", false, nullptr); }

  QStringList logFiles() const {
    return QDir(dir.filePath("log")).entryList({"*.log"}, QDir::Files, QDir::Name);
  }
  // Empty unless the folder holds exactly one file, so a test that produced two files sees no
  // records rather than some of them.
  QByteArray logText() const {
    const QStringList files = logFiles();
    if (files.size() != 1) return {};
    QFile file(QDir(dir.filePath("log")).filePath(files.first()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  std::vector<QJsonObject> records() const {
    std::vector<QJsonObject> list;
    for (const QByteArray& line : logText().split('\n')) {
      // The text ends in a newline, so split yields an empty last piece.
      if (!line.isEmpty()) list.push_back(QJsonDocument::fromJson(line).object());
    }
    return list;
  }

  QTemporaryDir dir;
};

TEST_F(LoggerTest, RecordsAreJsonLinesWithMembersInOrder) {
  Init(dir.path() + "/", "info", false, nullptr);
  // Holds only while the LogInfo call stays on the very next line.
  const int infoLine = __LINE__ + 1;
  // LogInfo puts all its arguments into data and leaves msg empty, while LogWarn takes its text as
  // msg, as the checks below show.
  LogInfo("connected", 2883, QJsonObject{{"host", "127.0.0.1"}});
  LogWarn("local port busy", 5000);

  const QStringList files = logFiles();
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(QRegularExpression("^\\d{14}\\.log$").match(files.first()).hasMatch())
      << files.first().toStdString();

  // QJsonObject sorts its keys, so the order in the file has to be checked outside Qt.
  const auto order = test::runPython(memberOrderScript, {}, logText());
  ASSERT_EQ(order.exitCode, 0) << order.errors.toStdString();
  EXPECT_EQ(order.output, "level,time,caller,msg,data\nlevel,time,caller,msg,data,stacktrace\n");

  const auto list = records();
  ASSERT_EQ(list.size(), 2u);
  const QJsonObject& info = list[0];
  EXPECT_EQ(info["level"].toString(), "info");
  EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$")
                  .match(info["time"].toString())
                  .hasMatch())
      << info["time"].toString().toStdString();
  const QString caller = info["caller"].toString();
  EXPECT_TRUE(QDir::isAbsolutePath(caller)) << caller.toStdString();
  EXPECT_TRUE(caller.endsWith(
      QStringLiteral("streamhop/tests/tool/logger/LoggerTest.cpp:%1").arg(infoLine)))
      << caller.toStdString();
  EXPECT_TRUE(QFile::exists(caller.section(':', 0, 0))) << caller.toStdString();
  EXPECT_EQ(info["msg"].toString(), "");
  EXPECT_EQ(info["data"].toArray(),
            (QJsonArray{"connected", 2883, QJsonObject{{"host", "127.0.0.1"}}}));

  const QJsonObject& warn = list[1];
  EXPECT_EQ(warn["level"].toString(), "warn");
  EXPECT_EQ(warn["msg"].toString(), "local port busy");
  EXPECT_EQ(warn["data"].toArray(), QJsonArray{5000});
  // The trace holds mangled names. It must reach the test runner's frame and leave out the
  // logger's own.
  const QString stack = warn["stacktrace"].toString();
  EXPECT_TRUE(stack.contains("testing4Test3Run")) << stack.toStdString();  // the calling test
  EXPECT_FALSE(stack.contains("captureStacktrace") || stack.contains("writeLog"))
      << stack.toStdString();
}

// A level setting and the levels that the four calls, debug to error, then leave in the file.
struct LevelCase {
  const char* name;
  const char* setting;
  QStringList written;
};

class LoggerLevelTest : public LoggerTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LoggerLevelTest, WritesRecordsFromTheSetLevelUp) {
  Init(dir.path(), GetParam().setting, false, nullptr);
  LogDebug("d");
  LogInfo("i");
  LogWarn("w");
  LogError("e");
  QStringList levels;
  for (const QJsonObject& record : records()) levels << record["level"].toString();
  EXPECT_EQ(levels, GetParam().written);
}

// The setting "verbose" is no known name and so behaves like "info". With "fatal" no record is
// written, as none of the four calls reaches that level.
INSTANTIATE_TEST_SUITE_P(
    Levels, LoggerLevelTest,
    ::testing::Values(LevelCase{"debug", "debug", {"debug", "info", "warn", "error"}},
                      LevelCase{"info", "info", {"info", "warn", "error"}},
                      LevelCase{"unknown_counts_as_info", "verbose", {"info", "warn", "error"}},
                      LevelCase{"warn", "warn", {"warn", "error"}},
                      LevelCase{"error", "error", {"error"}}, LevelCase{"fatal", "fatal", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoggerTest, SecretsNeverReachTheFile) {
  auto mask = std::make_shared<SecretMask>();
  mask->add("Zq81secret");
  Init(dir.path(), "info", false, mask);
  LogInfo("subscribe /control/module5g/A1/Zq81secret/+", QJsonObject{{"Zq81secret", "x"}});
  LogError("publish failed on /control/module5g/A1/Zq81secret/abc",
           Error{"topic /control/module5g/A1/Zq81secret/abc refused"});

  const QByteArray text = logText();
  ASSERT_FALSE(text.isEmpty());
  EXPECT_FALSE(text.contains("Zq81secret")) << text.toStdString();
  // The text and the key in the info record, and the message and the Error text in the error
  // record, give one *** each, 4 in all.
  EXPECT_EQ(text.count("***"), 4) << text.toStdString();
}

TEST_F(LoggerTest, StartsInTheSameSecondAppendToOneFile) {
  // File names carry a stamp in whole seconds, so two starts share a file only within one second.
  // Each attempt clears the folder first, as files left from the one before would spoil the count;
  // three straddles in a row fail the test.
  for (int attempt = 0; attempt < 3; ++attempt) {
    QDir(dir.filePath("log")).removeRecursively();
    Init(dir.path(), "info", false, nullptr);
    LogInfo("first start");
    Init(dir.path(), "info", false, nullptr);
    LogInfo("second start");
    if (logFiles().size() == 1) break;  // the two starts straddled a second: try again
  }
  ASSERT_EQ(logFiles().size(), 1);
  const auto list = records();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["data"].toArray(), QJsonArray{"first start"});
  EXPECT_EQ(list[1]["data"].toArray(), QJsonArray{"second start"});
}

TEST_F(LoggerTest, FolderThatCannotBeMadeStillLogsToTheConsole) {
  QFile blocker(dir.filePath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  ::testing::internal::CaptureStdout();
  Init(dir.filePath("blocker"), "info", true, nullptr);  // "blocker/log/..." cannot exist
  LogInfo("still here");
  const std::string out = ::testing::internal::GetCapturedStdout();

  // fromJson parses the captured text as one document, so a second record beside the first would
  // leave the object empty.
  const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
  EXPECT_EQ(record["data"].toArray(), QJsonArray{"still here"}) << out;
}

// The relay's record of a video side of unknown type.
TEST_F(LoggerTest, FatalRecordCarriesItsDataAndAStacktrace) {
  Init(dir.path(), "info", false, nullptr);
  // Fatal is only a level here: writeLog returns, and the record can be read afterwards.
  writeLog(LogLevel::Fatal, {}, toLogArray("connect type error"), std::source_location::current());
  FlushLog();
  const auto list = records();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["level"].toString(), "fatal");
  EXPECT_EQ(list[0]["msg"].toString(), "");
  EXPECT_EQ(list[0]["data"].toArray(), QJsonArray{"connect type error"});
  EXPECT_FALSE(list[0]["stacktrace"].toString().isEmpty());
}

}  // namespace
}  // namespace streamhop
