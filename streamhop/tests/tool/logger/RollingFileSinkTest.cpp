/*
 * Writes small records through a RollingFileSink and then reads the folder back. The helper
 * loggerWith joins a sink to JsonFormatter and flushes each record, so files can be opened while
 * the logger still lives. The tests check that rollover keeps records whole and files within the
 * limit, that an existing file is continued, and that a sink without a usable path stays quiet.
 */
#include "tool/logger/RollingFileSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <spdlog/logger.h>

#include "tool/logger/JsonFormatter.h"

namespace streamhop {
namespace {

// The formatter copies the payload into the line as it stands, so callers pass ready JSON members,
// such as "msg":"one","data":[].
std::shared_ptr<spdlog::logger> loggerWith(std::shared_ptr<RollingFileSink> sink) {
  auto logger = std::make_shared<spdlog::logger>("test", std::move(sink));
  logger->set_formatter(std::make_unique<JsonFormatter>());
  logger->flush_on(spdlog::level::trace);
  return logger;
}

TEST(RollingFileSinkTest, RollsOverIntoFilesNamedByLocalTime) {
  QTemporaryDir dir;
  // A record here takes 82 or 83 bytes, so at most four fit into 400 and the 30 records need at
  // least eight files.
  constexpr std::uint64_t limit = 400;
  const std::string path = dir.filePath("log/20240305140709.log").toStdString();
  auto logger = loggerWith(std::make_shared<RollingFileSink>(path, limit));
  constexpr int recordCount = 30;
  for (int i = 0; i < recordCount; ++i) {
    logger->info("\"msg\":\"\",\"data\":[" + std::to_string(i) + "]");
  }

  const QFileInfoList files = QDir(dir.filePath("log")).entryInfoList(QDir::Files, QDir::Name);
  ASSERT_GT(files.size(), 2);
  // Rollovers may fall into the same millisecond, so the pattern allows a further number after it.
  const QRegularExpression rolled(
      "^20240305140709-\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d\\.\\d{3}(-\\d+)?\\.log$");
  int lines = 0;
  std::vector<int> seen;
  for (const QFileInfo& info : files) {
    EXPECT_LE(info.size(), static_cast<qint64>(limit)) << info.fileName().toStdString();
    if (info.fileName() != "20240305140709.log") {
      EXPECT_TRUE(rolled.match(info.fileName()).hasMatch()) << info.fileName().toStdString();
    }
    QFile file(info.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Beginning with the first member shows that the file starts at a record and not in the middle
    // of one.
    EXPECT_TRUE(text.startsWith("{\"level\""))
        << "not plain text: " << info.fileName().toStdString();
    lines += static_cast<int>(text.count('\n'));
  }
  EXPECT_EQ(lines, recordCount);  // none lost, none duplicated
}

TEST(RollingFileSinkTest, ReopensAnExistingFileForAppending) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("a.log").toStdString();
  // Each logger is a temporary that dies at the end of its statement, so the first sink is gone
  // before the second opens the path.
  loggerWith(std::make_shared<RollingFileSink>(path))->info("\"msg\":\"one\",\"data\":[]");
  loggerWith(std::make_shared<RollingFileSink>(path))->info("\"msg\":\"two\",\"data\":[]");
  QFile file(dir.filePath("a.log"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].contains("\"one\""));
  EXPECT_TRUE(lines[1].contains("\"two\""));
}

// A sink whose folder cannot be made (a regular file is in the way) drops its records without
// failing the logger: no error reaches the logger's handler, and a second sink of the same
// logger still gets every record.
TEST(RollingFileSinkTest, UnwritablePathDropsRecordsWithoutFailing) {
  QTemporaryDir dir;
  QFile blocker(dir.filePath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  auto unwritable =
      std::make_shared<RollingFileSink>(dir.filePath("blocker/log/x.log").toStdString(), 100);
  auto logger = std::make_shared<spdlog::logger>(
      "test", spdlog::sinks_init_list{unwritable, std::make_shared<RollingFileSink>(
                                                      dir.filePath("b.log").toStdString())});
  logger->set_formatter(std::make_unique<JsonFormatter>());
  logger->flush_on(spdlog::level::trace);
  int failures = 0;
  // spdlog hands an exception thrown by a sink to this handler, so a count of 0 means the sink
  // kept the failure to itself.
  logger->set_error_handler([&failures](const std::string&) { ++failures; });
  constexpr int recordCount = 5;
  for (int i = 0; i < recordCount; ++i) logger->info("\"msg\":\"\",\"data\":[]");
  EXPECT_EQ(failures, 0);
  QFile written(dir.filePath("b.log"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll().count('\n'), recordCount);
  // The file in the way must stay as it was.
  EXPECT_EQ(QFileInfo(dir.filePath("blocker")).size(), 0);
}

}  // namespace
}  // namespace streamhop
