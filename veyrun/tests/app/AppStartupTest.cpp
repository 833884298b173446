/*
 * Checks the order of the startup steps and what a failing step does to the rest. The hooks are
 * fake steps that note their names in order, and the callback passed to initModules() adds
 * "devices" at the end. A failed device database lets startup go on, while a failed firmware store
 * ends it with false before the callback runs.
 */
#include "app/MainCommon.h"
#include "app/UncaughtErrors.h"

#include <QFile>

#include <gtest/gtest.h>

#include "support/LogLines.h"
#include "support/TempFolders.h"
#include "support/TestGlobal.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

class AppStartupTest : public ::testing::Test {
 protected:
  AppStartupTest() { global = std::make_unique<Global>(test::globalDeps(folders, secrets)); }
  // The error handlers are process-wide, so they are taken down here to keep them from reaching
  // into the next test.
  ~AppStartupTest() override { UncaughtErrors::uninstall(); }

  // The name is noted before the outcome, so order also lists a step that failed. The returned
  // lambda must stay alive while its task runs, because a coroutine reaches captures through the
  // lambda object.
  StartupStep step(QString name, bool ok) {
    return [this, name, ok]() -> QCoro::Task<tl::expected<void, QString>> {
      order << name;
      if (!ok) co_return tl::unexpected(name + " failed");
      co_return tl::expected<void, QString>();
    };
  }

  test::TempFolders folders;
  std::map<QString, QString> secrets;
  std::unique_ptr<Global> global;
  QStringList order;
};

TEST_F(AppStartupTest, failingDeviceDatabaseDoesNotStopStartUp) {
  StartupHooks hooks{.initDeviceDb = step("db", false),
                     .initFirmwareStore = step("firmware", true)};
  AppStartup startup(*global, std::move(hooks));
  EXPECT_TRUE(test::await(startup.initModules([this] { order << "devices"; })));
  EXPECT_EQ(order, (QStringList{"db", "firmware", "devices"}));
  EXPECT_EQ(test::logLines(folders.get().appSupport).filter("APP初始化成功").size(), 1)
      << "the global state starts first";
}

TEST_F(AppStartupTest, failingFirmwareStoreStopsStartUpAndIsRecorded) {
  StartupHooks hooks{.initDeviceDb = step("db", true),
                     .initFirmwareStore = step("firmware", false)};
  AppStartup startup(*global, std::move(hooks));
  // The error file has to be prepared before the modules start, so that the firmware failure has
  // somewhere to be recorded.
  startup.prepareErrorFile(folders.get().executableDir);
  EXPECT_FALSE(test::await(startup.initModules([this] { order << "devices"; })));
  EXPECT_EQ(order, (QStringList{"db", "firmware"}));
  QFile errors(folders.get().executableDir + "/log/error.txt");
  ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(errors.readAll());
  EXPECT_TRUE(text.startsWith("Running on linux\n"));
  EXPECT_TRUE(text.contains("UncaughtError E firmware store: firmware failed"));
}

}  // namespace
}  // namespace veyrun
