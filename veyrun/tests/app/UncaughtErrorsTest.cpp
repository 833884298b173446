#include "app/UncaughtErrors.h"

#include <stdexcept>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>
#include "support/TestTimeout.h"
#include "utils/Detached.h"

namespace veyrun {
namespace {

class UncaughtErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = std::make_shared<ErrorFile>(dir.path());
    ASSERT_TRUE(file->ensureFolder());
    UncaughtErrors::install(file);
  }
  void TearDown() override { UncaughtErrors::uninstall(); }

  QString contents() const {
    QFile f(file->path());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  int records() const {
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
  const bool handled =
      UncaughtErrors::runGuarded([]() -> bool { throw std::runtime_error("handler broke"); });
  EXPECT_FALSE(handled);
  EXPECT_EQ(records(), 1);
  EXPECT_TRUE(contents().endsWith("UncaughtError E handler broke\n"));
}

TEST_F(UncaughtErrorsTest, exceptionFromDetachedTaskIsRecordedWithStackAndCountsAsHandled) {
  detach([]() -> QCoro::Task<> {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw std::runtime_error("async broke");
  }());
  ASSERT_TRUE(test::waitUntil([&] { return records() == 1; }));
  const QString text = contents();
  EXPECT_TRUE(text.contains("UncaughtError E async broke#0 ")) << text.toStdString();
}

TEST_F(UncaughtErrorsTest, secretsNeverReachTheErrorFile) {
  qCritical("login failed for {\"phone\":\"1\",\"token\":\"tok-xyz\"}");
  EXPECT_EQ(records(), 1);
  EXPECT_FALSE(contents().contains("tok-xyz"));
}

TEST(ErrorFileTest, startLineNamesThisPlatformAndAppends) {
  QTemporaryDir dir;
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
