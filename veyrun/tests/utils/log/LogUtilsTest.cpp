/*
 * Runs the static log calls against real files and reads app_0.txt back. Each test first makes an
 * AppLogFolder, then logs, then compares the line: date, time, level letter, tag and operation
 * joined by "::", message, \r\n. A parameterized test sends many message types through the same
 * path, and the last test covers a log folder that cannot be written.
 */
#include "utils/log/LogUtils.h"

#include <functional>

#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QVariantMap>

#include <gtest/gtest.h>

#include "utils/log/AppLogFolder.h"

namespace veyrun {
namespace {

using test::AppLogFolder;

TEST(LogUtilsTest, anErrorLineHasTheLetterThenTagAndOperation) {
  // Has to exist before the first log call, because the static functions write into the folder it
  // sets up.
  const AppLogFolder folder;

  LogUtils::e(QStringLiteral("Global"), QStringLiteral("initRealm"), QStringLiteral("locked"));
  LogUtils::i(QStringLiteral("Global"), QStringLiteral("init"), QStringLiteral("done"));

  const QStringList lines = QString::fromUtf8(folder.readLog("app_0.txt")).split("\r\n");
  // Two lines that each end in \r\n split into three parts, the last one empty. Without the final
  // line break there would be only two.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[2], "");
  const QStringList error = lines[0].split(' ');
  // Counting by spaces works only because "locked" holds none; a message with a space would give
  // more parts.
  ASSERT_EQ(error.size(), 5);
  EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\d$)").match(error[0]).hasMatch());
  EXPECT_TRUE(QRegularExpression(R"(^\d\d:\d\d:\d\d\.\d{3}$)").match(error[1]).hasMatch());
  EXPECT_EQ(error[2], "E");
  EXPECT_EQ(error[3], "Global::initRealm");
  EXPECT_EQ(error[4], "locked");
  // Skips the date and time, which change from run to run.
  EXPECT_EQ(lines[1].section(' ', 2), "I Global::init done");
}

struct MessageCase {
  const char* name;
  // Kept as a function so that the logging happens in the test body, once the folder is there, and
  // not while the cases are being built.
  std::function<void()> log;  // logs with tag "T" and operation "op"
  const char* text;           // the message text expected in the line
};

class LogUtilsMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(LogUtilsMessageTest, writesTheTextFormOfTheMessage) {
  const AppLogFolder folder;

  GetParam().log();

  const QString file = QString::fromUtf8(folder.readLog("app_0.txt"));
  // The dot also matches line breaks here, so a message of several lines is captured whole, while
  // the anchored \r\n at the end stays out of the capture.
  const auto match = QRegularExpression(R"(^\S+ \S+ I T::op (.*)\r\n$)",
                                        QRegularExpression::DotMatchesEverythingOption)
                         .match(file);
  ASSERT_TRUE(match.hasMatch()) << file.toStdString();
  EXPECT_EQ(match.captured(1).toStdString(), GetParam().text);
}

// At namespace scope, so the case lambdas can use both without capturing them.
const QString tag = QStringLiteral("T");
const QString op = QStringLiteral("op");

// Whole doubles keep their ".0", so 500000.0 does not read like an integer. Maps and lists come
// out as compact JSON, and an empty variant reads "null".
INSTANTIATE_TEST_SUITE_P(
    Messages, LogUtilsMessageTest,
    ::testing::Values(
        MessageCase{"text", [] { LogUtils::i(tag, op, QStringLiteral("plain")); }, "plain"},
        MessageCase{"literalWithChineseAndLineBreaks",
                    [] { LogUtils::i(tag, op, "连接\n第二行\r\nend"); }, "连接\n第二行\r\nend"},
        MessageCase{"integer", [] { LogUtils::i(tag, op, 42); }, "42"},
        MessageCase{"double", [] { LogUtils::i(tag, op, 2.5); }, "2.5"},
        MessageCase{"wholeDouble", [] { LogUtils::i(tag, op, 500000.0); }, "500000.0"},
        MessageCase{"tinyDouble", [] { LogUtils::i(tag, op, 1e-7); }, "1e-07"},
        MessageCase{"boolean", [] { LogUtils::i(tag, op, true); }, "true"},
        MessageCase{"map",
                    [] {
                      LogUtils::i(tag, op, QVariantMap{{"code", 200}, {"name", "中"}});
                    },
                    R"({"code":200,"name":"中"})"},
        MessageCase{"mapWithToken",
                    [] {
                      // Only the value under the token key is masked; the other entry stays
                      // readable.
                      LogUtils::i(tag, op, QVariantMap{{"token", "s3cr3t"}, {"user", "u"}});
                    },
                    R"({"token":"***","user":"u"})"},
        MessageCase{"jsonObject",
                    [] {
                      LogUtils::i(tag, op, QJsonObject{{"ok", false}});
                    },
                    R"({"ok":false})"},
        MessageCase{"variantNumber", [] { LogUtils::i(tag, op, QVariant(7)); }, "7"},
        MessageCase{"stringList",
                    [] {
                      LogUtils::i(tag, op, QStringList{"a", "b"});
                    },
                    R"(["a","b"])"},
        MessageCase{"jsonNull", [] { LogUtils::i(tag, op, QJsonValue()); }, "null"},
        MessageCase{"emptyVariant", [] { LogUtils::i(tag, op, QVariant()); }, "null"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogUtilsTest, aLogFolderThatCannotBeWrittenDoesNotStopTheApp) {
  const AppLogFolder folder;
  ASSERT_TRUE(folder.blockLogFolder());

  LogUtils::i(tag, op, QStringLiteral("lost"));
  LogUtils::e(tag, op, QStringLiteral("lost too"));

  // QFile::remove works on files, not folders: blocking puts a file where the log folder belongs.
  // With it gone, the next call must create the folder and write again, so an earlier failure may
  // not switch logging off for good.
  ASSERT_TRUE(QFile::remove(folder.logDir()));
  LogUtils::i(tag, op, QStringLiteral("kept"));
  EXPECT_TRUE(folder.readLog("app_0.txt").endsWith(" I T::op kept\r\n"));
}

}  // namespace
}  // namespace veyrun
