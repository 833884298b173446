/*
 * Checks how the app's language is chosen, stored, logged and announced, and how the theme's font
 * follows it. Most tests build a Global over temporary folders, put an AppController on it and
 * then read the preference file back independently. The stored languageCode links one start to the
 * next: a second Global over the same folders stands for a restart. The last test replaces the
 * catalogue loader with a slow one to check when loaded texts are announced.
 */
#include "app/AppController.h"

#include "app/AppTheme.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>
#include <QTimer>

#include "app/Messages.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"
#include "support/TestGlobal.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

class AppControllerTest : public ::testing::Test {
 protected:
  // Each call makes a fresh Global over the same preference file and secrets, so calling it twice
  // in a test imitates two starts of the app.
  std::unique_ptr<Global> makeGlobal() {
    auto global = std::make_unique<Global>(test::globalDeps(folders, secrets));
    global->initLocale();
    return global;
  }
  // Opens the file through a new Preferences object, so it sees what was written and not a value
  // held by the controller. A missing entry reads as an empty string.
  QString stored() {
    return Preferences(folders.path("prefs.ini")).text("languageCode").value_or("");
  }

  test::TempFolders folders;
  std::map<QString, QString> secrets;
};

// The system locale's name as handed to QLocale, and the language tag expected both as the result
// and in the preference file.
struct ResolveCase {
  const char* system;
  const char* resolved;
};

class AppControllerResolveTest : public AppControllerTest,
                                 public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(AppControllerResolveTest, firstStartStoresAndReturnsTheSupportedLocale) {
  auto global = makeGlobal();
  AppController controller(*global);
  const SupportedLocale locale = controller.resolveLocale(QLocale(GetParam().system));
  EXPECT_EQ(locale.languageTag(), GetParam().resolved);
  EXPECT_EQ(stored(), GetParam().resolved);
  // The next start agrees with this one.
  auto next = makeGlobal();
  // The second start is given a different system locale, so in the Chinese rows the expected tag
  // can only come from the stored value.
  EXPECT_EQ(AppController(*next).resolveLocale(QLocale("fr_FR")).languageTag(),
            GetParam().resolved);
}

// The rows cover a plain match, a name with a script part that becomes zh-TW, an unsupported
// language, and two names that give no usable language. The last three fall back to "en".
INSTANTIATE_TEST_SUITE_P(Rows, AppControllerResolveTest,
                         ::testing::Values(ResolveCase{"zh_CN", "zh-CN"},
                                           ResolveCase{"zh-Hant-TW", "zh-TW"},
                                           ResolveCase{"de_DE", "en"}, ResolveCase{"junk", "en"},
                                           ResolveCase{"", "en"}));

// The theme is made once and asked again after each change, so it must follow the controller
// rather than keep the font it started with.
TEST_F(AppControllerTest, choosingChineseStoresLogsAndSwitchesTheFont) {
  auto global = makeGlobal();
  AppController controller(*global);
  AppTheme theme(controller);
  EXPECT_EQ(theme.fontFamily(), "Segoe UI");
  controller.setLocaleTag("zh-CN");
  EXPECT_EQ(stored(), "zh-CN");
  EXPECT_EQ(controller.localeName(), "zh_CN");
  EXPECT_EQ(theme.fontFamily(), "Microsoft YaHei UI");
  EXPECT_EQ(test::logLines(folders.get().appSupport)
                .filter(" I _MyAppState::setLocale 语言修改zh_CN")
                .size(),
            1);
  // Korean returns to the font of the start, so the Chinese font is tied to the language and does
  // not stick after the first switch.
  controller.setLocaleTag("ko");
  EXPECT_EQ(theme.fontFamily(), "Segoe UI");
}

TEST_F(AppControllerTest, startsFromTheStoredLocale) {
  Preferences(folders.path("prefs.ini")).setText("languageCode", "zh-TW");
  auto global = makeGlobal();
  AppController controller(*global);
  EXPECT_EQ(controller.localeName(), "zh_TW");
  EXPECT_TRUE(controller.bottomBarVisible());
}

}  // namespace
}  // namespace veyrun

namespace veyrun {
namespace {

// The stored zh-CN must win over the system's de_DE. Taking up a stored language is not a change
// by the user, so no setLocale line is expected.
TEST(AppControllerStartTest, startsInTheStoredLanguageWithoutALogLine) {
  test::TempFolders folders;
  std::map<QString, QString> secrets;
  Preferences(folders.path("prefs.ini")).setText("languageCode", "zh-CN");
  Global global(test::globalDeps(folders, secrets));
  AppController controller(global);  // made before the global state starts
  global.initLocale();
  AppTheme theme(controller);
  // The controller was built before initLocale() ran, so this call is where it has to pick up the
  // stored language.
  controller.startWith(QLocale("de_DE"));
  EXPECT_EQ(controller.localeName(), "zh_CN");
  EXPECT_EQ(theme.fontFamily(), "Microsoft YaHei UI");
  EXPECT_TRUE(test::logLines(folders.get().appSupport).filter("setLocale").isEmpty());
}

}  // namespace
}  // namespace veyrun

namespace veyrun {
namespace {

TEST_F(AppControllerTest, tellsTextsLoadedOnlyOnceTheCataloguesAreIn) {
  bool loadDone = false;
  // The loader suspends on a 20 ms timer before it sets the flag, so a signal sent when loading
  // merely starts would be caught.
  Messages::installLoader([&loadDone](SupportedLocale) -> QCoro::Task<> {
    QTimer timer;
    timer.start(std::chrono::milliseconds(20));
    co_await timer;
    loadDone = true;
  });
  auto global = makeGlobal();
  AppController controller(*global);
  bool doneWhenTold = false;
  int told = 0;
  QObject::connect(&controller, &AppController::textsLoaded, [&] {
    // The flag is copied inside the handler; read after the wait, it would be true even if the
    // signal had come too early.
    doneWhenTold = loadDone;
    ++told;
  });
  controller.setLocaleTag("zh-CN");
  // setLocaleTag() returns while the loader is still waiting on its timer, so nothing may have
  // been told yet.
  EXPECT_EQ(told, 0);
  EXPECT_TRUE(test::waitUntil([&] { return told == 1; }));
  EXPECT_TRUE(doneWhenTold);
  // The loader refers to the local loadDone, so it has to be removed before this test's variables
  // go.
  Messages::installLoader({});
}

}  // namespace
}  // namespace veyrun
