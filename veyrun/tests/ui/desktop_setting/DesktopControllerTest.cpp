/*
 * Checks the controller behind the desktop language setting: which entry counts as current, how a
 * choice switches the app, and how the pages are wired into the shell. Each test has its own app
 * over temporary folders. The controller takes the app's locale in onInit, so tests set the locale
 * first and then call onInit themselves, except where the registry makes the controller. Entries
 * are addressed by their position in the list, so adding or reordering languages changes the
 * numbers used here.
 */
#include "ui/desktop_setting/DesktopController.h"

#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

#include "app/AppController.h"
#include "app/Global.h"
#include "route/ControllerRegistry.h"
#include "route/Routes.h"
#include "support/TempFolders.h"
#include "support/TestGlobal.h"
#include "ui/about/AboutPageFactory.h"
#include "ui/desktop_setting/DesktopPages.h"

namespace veyrun {
namespace {

// Members are built in declaration order: the folders and secrets feed the global state, and the
// app is built on that. Moving them would hand unbuilt objects to the constructor.
class DesktopControllerTest : public ::testing::Test {
 protected:
  DesktopControllerTest() : global(test::globalDeps(folders, secrets)), app(global) {}

  // Opens the preferences file afresh instead of asking the app, so it shows what was really
  // stored. A missing key reads as empty text.
  [[nodiscard]] QString storedLanguage() const {
    return Preferences(folders.path("prefs.ini")).text("languageCode").value_or("");
  }

  test::TempFolders folders;
  std::map<QString, QString> secrets;
  Global global;
  AppController app;
};

// One row: the locale the app starts with, the entry expected for it and the name the button
// shows. The names are UTF-8 bytes and are converted before they are compared.
struct InitCase {
  const char* name;
  SupportedLocale appLocale;
  int index;  // -1: no entry matches
  const char* shown;
};

class DesktopControllerInitTest : public DesktopControllerTest,
                                  public ::testing::WithParamInterface<InitCase> {};

TEST_P(DesktopControllerInitTest, takesTheEntryOfTheAppLocale) {
  app.setLocale(GetParam().appLocale);
  DesktopController controller(app);
  controller.onInit();
  EXPECT_EQ(controller.currentIndex(), GetParam().index);
  // Index and entry must agree: -1 goes with no current entry, while the name still shows the
  // list's first.
  EXPECT_EQ(controller.current().has_value(), GetParam().index >= 0);
  EXPECT_EQ(controller.currentName(), QString::fromUtf8(GetParam().shown));
}

// The de-DE row shows "Deutsch" only through the fallback: a locale with a country does not match
// the plain German entry, and the index of -1 is what tells the two apart. Plain "zh" likewise
// picks none of the Chinese entries.
INSTANTIATE_TEST_SUITE_P(
    Rows, DesktopControllerInitTest,
    ::testing::Values(InitCase{"english", {"en", ""}, 1, "English"},
                      InitCase{"simplifiedChinese", {"zh", "CN"}, 10, "中文简体"},
                      InitCase{"taiwan", {"zh", "TW"}, 12, "中文繁體（台灣）"},
                      // A whole tag restored into the language field still matches.
                      InitCase{"restoredTag", {"zh-HK", ""}, 11, "中文繁體（香港）"},
                      // No entry: the button falls back to the list's first name.
                      InitCase{"germanyGerman", {"de", "DE"}, -1, "Deutsch"},
                      InitCase{"chineseOnly", {"zh", ""}, -1, "Deutsch"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopControllerTest, withoutAnAppLocaleNoEntryIsCurrent) {
  DesktopController controller(app);
  controller.onInit();
  EXPECT_FALSE(controller.current().has_value());
  EXPECT_EQ(controller.currentIndex(), -1);
  EXPECT_EQ(controller.currentName(), "Deutsch");
}

TEST_F(DesktopControllerTest, choosingAnEntrySwitchesTheAppThenMarksIt) {
  app.setLocale({"en", ""});
  DesktopController controller(app);
  controller.onInit();
  // The spies are made after onInit, so they count only what the choice itself causes.
  QSignalSpy current(&controller, &DesktopController::currentChanged);
  QSignalSpy appLocale(&app, &AppController::localeChanged);
  // The app has switched by the time the page learns the new entry.
  QString appLocaleAtNotify;
  // Signal counts cannot show which change came first, so the app's locale is noted at the moment
  // the page is told.
  QObject::connect(&controller, &DesktopController::currentChanged,
                   [&] { appLocaleAtNotify = app.localeName(); });

  controller.setLocaleAt(10);

  EXPECT_EQ(appLocale.count(), 1);
  // The same choice has two spellings: the app's locale name has an underscore, the stored tag a
  // hyphen.
  EXPECT_EQ(app.localeName(), "zh_CN");
  EXPECT_EQ(storedLanguage(), "zh-CN");
  EXPECT_EQ(current.count(), 1);
  EXPECT_EQ(appLocaleAtNotify, "zh_CN");
  EXPECT_EQ(controller.currentIndex(), 10);
  EXPECT_EQ(controller.currentName(), "中文简体");
}

TEST_F(DesktopControllerTest, anIndexOffTheListChangesNothing) {
  app.setLocale({"en", ""});
  DesktopController controller(app);
  controller.onInit();
  QSignalSpy appLocale(&app, &AppController::localeChanged);
  // The last entry is at 12, so 13 is the first index past the end; -1 is just before the start.
  for (int index : {-1, 13, 1000}) controller.setLocaleAt(index);
  EXPECT_EQ(appLocale.count(), 0);
  EXPECT_EQ(controller.currentIndex(), 1);
}

TEST_F(DesktopControllerTest, menuNamesAreTheSelectableLanguagesInOrder) {
  const DesktopController controller(app);
  const QStringList names = controller.localeNames();
  // Stops here on a wrong count, before front() and at(1) could read from a list that is too
  // short.
  ASSERT_EQ(names.size(), static_cast<qsizetype>(supportedLocale().size()));
  EXPECT_EQ(names.front(), "Deutsch");
  EXPECT_EQ(names.at(1), "English");
  EXPECT_EQ(names.back(), "中文繁體（台灣）");
}

TEST_F(DesktopControllerTest, theShellsMenuFlagFlipsOnEveryToggle) {
  DesktopController controller(app);
  // The toggles go through the interface, while the state and the signal are read from the
  // controller, so both must be the same object.
  DesktopMenuFlag& flag = controller;
  QSignalSpy changed(&controller, &DesktopController::menuFlagChanged);
  flag.toggleMenuFlag();
  EXPECT_TRUE(controller.menuFlag());
  flag.toggleMenuFlag();
  EXPECT_FALSE(controller.menuFlag());
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(DesktopControllerTest, compositionFillsTheShellSlotsTheRouteAndTheRegistry) {
  // Registrations are shared by the whole process. They are cleared here as well as at the end,
  // because a failed assert in another run of this body would skip the last line.
  Routes::clearRegistrations();
  // Set before the registry makes the controller, whose name below can be Chinese only if it was
  // initialised with this locale; otherwise it would fall back to "Deutsch".
  app.setLocale({"zh", "CN"});
  ControllerRegistry controllers;
  QQmlEngine engine;
  composeDesktopPages(controllers, app, global, *engine.rootContext());

  const DesktopPageSlots desktopSlots = ShellController::registeredDesktopPages();
  EXPECT_EQ(desktopSlots.settings, desktopSettingsPageUrl());
  EXPECT_EQ(desktopSlots.about, aboutPageUrl());
  const auto about = Routes::route(QStringLiteral("/about"));
  ASSERT_TRUE(about.has_value());
  EXPECT_EQ(about->page.page, aboutPageUrl());

  // The shell's first build makes the controller, already initialised; later
  // builds get the same one.
  QObject* made = controllers.findOrCreate(ShellController::desktopControllerName);
  auto* desktop = qobject_cast<DesktopController*>(made);
  ASSERT_NE(desktop, nullptr);
  // The object made under this name must also offer the menu flag, not just be the page's
  // controller.
  EXPECT_NE(dynamic_cast<DesktopMenuFlag*>(made), nullptr);
  EXPECT_EQ(desktop->currentName(), "中文简体");
  EXPECT_EQ(controllers.findOrCreate(ShellController::desktopControllerName), made);

  auto* pages = AboutPageFactory::provided(engine);
  ASSERT_NE(pages, nullptr);
  const AboutPageController* page = pages->aboutPage(nullptr);
  // The about page must report the package details held by the same global state that was passed
  // to the composition.
  EXPECT_EQ(page->version(), global.packageInfo().version);
  EXPECT_EQ(page->buildNumber(), global.packageInfo().buildNumber);
  Routes::clearRegistrations();
}

}  // namespace
}  // namespace veyrun
