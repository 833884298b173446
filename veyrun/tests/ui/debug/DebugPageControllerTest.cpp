// The diagnostics entry page's prefix editor on the real dialog queue, repository and
// preference file: the validator, adding and deleting through the dialogs, what becomes of
// the current scanner, and clearing the preferences.
#include <QSettings>

#include "DiagnosticsFixture.h"
#include "slam/models/SlamWifi.h"
#include "ui/debug/DebugPageController.h"
#include "ui/debug/PrefixForm.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

// The page object needs the fixture's services, which SetUp makes.
class DebugPageTest : public test::DiagnosticsFixture {
 protected:
  void SetUp() override {
    test::DiagnosticsFixture::SetUp();
    page = std::make_unique<DebugPageController>(DebugPageDeps{.prefixes = prefixes,
                                                               .preferences = prefs,
                                                               .dialogs = dialogs,
                                                               .connection = *connection,
                                                               .repository = *repository,
                                                               .navigator = navigator});
  }
  // The page was built on the fixture's connection and repository, so it goes before they do.
  void TearDown() override {
    page.reset();
    test::DiagnosticsFixture::TearDown();
  }
  // Works on the newest dialog and confirms it as the user would. A refused text leaves that
  // dialog open, so the helper can be called again without a new request.
  void typeAndConfirm(const QString& text) {
    ASSERT_FALSE(layer.shown.empty());
    auto* form = qobject_cast<PrefixForm*>(layer.top().contentModel());
    ASSERT_NE(form, nullptr);
    form->setText(text);
    layer.top().confirm();
  }
  // Flushes the preferences, then reads the file through a separate QSettings, so the result is
  // what was stored and not the page's own state. It is empty when no lists have been saved.
  [[nodiscard]] QString storedLists() {
    static_cast<void>(prefs.sync());
    QSettings file(folders.path("prefs.ini"), QSettings::IniFormat);
    return file.value("SLAM_WIFI_CONFIG").toString();
  }

  // The quillon list has two entries, so a test can delete one and still have a quillon prefix
  // left.
  SlamWifi prefixes{{"pellar"}, {"sorvik"}, {"quillon", "abc"}};
  std::unique_ptr<DebugPageController> page;
};

TEST(PrefixFormTest, theValidatorRefusesEmptyKnownAndUnderscoredTextsInThatOrder) {
  // Each list holds a different prefix, so the cases below show that a text is compared with the
  // lists of every model. An empty message means the text is accepted; the others say that it is
  // empty, that the prefix exists, or that the part before '_' is wanted.
  const SlamWifi lists{{"pellar"}, {"sorvik"}, {"abc"}};
  const std::vector<std::pair<QString, QString>> cases{
      {"", "不能为空"},
      {"abc", "该前缀已存在"},
      // Stored lower-cased, so compared lower-cased: no second "abc".
      {"ABC", "该前缀已存在"},
      {"Sorvik", "该前缀已存在"},
      {"a_b", "请输入'_'前的内容"},
      {"_", "请输入'_'前的内容"},
      {"abc_x", "请输入'_'前的内容"},
      {"zeta", ""},
      {"Zeta", ""},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(PrefixForm::validate(lists, text), message) << text.toStdString();
  }
}

TEST_F(DebugPageTest, anAddedPrefixIsStoredLowerCasedAndShownWithItsSuffix) {
  page->addDeviceType("sorvik");
  ASSERT_EQ(layer.shown.size(), 1U);
  EXPECT_EQ(layer.top().contentModel()->property("hint").toString(), "请输入slam wifi前缀:");
  typeAndConfirm("NewPre");
  // A closed dialog stays in `layer.shown`, so closing is read from the dialog itself and the
  // counts in later tests keep growing.
  EXPECT_TRUE(layer.top().isClosing());
  EXPECT_EQ(prefixes.sorvik(), (QStringList{"sorvik", "newpre"}));
  EXPECT_EQ(page->sorvikRows(), (QStringList{"sorvik_xxx", "newpre_xxx"}));
  EXPECT_TRUE(storedLists().contains("\"newpre\"")) << storedLists().toStdString();
  // No Wi-Fi has been joined, so adding a prefix has nothing to make current.
  EXPECT_EQ(repository->currentDevice(), nullptr);
}

TEST_F(DebugPageTest, anInvalidTextKeepsTheDialogOpenWithItsMessageAndStoresNothing) {
  page->addDeviceType("pellar");
  // "ABC" is compared as "abc", which belongs to quillon; a prefix in use for one model is refused
  // for another.
  typeAndConfirm("ABC");
  EXPECT_FALSE(layer.top().isClosing());
  EXPECT_EQ(layer.top().contentModel()->property("errorText").toString(), "该前缀已存在");
  EXPECT_EQ(prefixes.pellar(), QStringList{"pellar"});
  typeAndConfirm("");
  EXPECT_EQ(layer.top().contentModel()->property("errorText").toString(), "不能为空");
  layer.top().cancel();
  EXPECT_TRUE(layer.top().isClosing());
  EXPECT_EQ(prefixes.pellar(), QStringList{"pellar"});
  // Neither the refused texts nor the cancel wrote anything, not even the unchanged lists.
  EXPECT_TRUE(storedLists().isEmpty());
}

TEST_F(DebugPageTest, aSecondRequestWhileAConfirmDialogIsQueuedIsDropped) {
  page->addDeviceType("sorvik");
  page->addDeviceType("pellar");
  // Deleting goes through the same guard as adding, so of the three requests one dialog appears.
  page->deleteDeviceType("quillon", 0);
  EXPECT_EQ(layer.shown.size(), 1U);
}

TEST_F(DebugPageTest, theJoinedWifiBecomesCurrentOnlyWhenItIsAScannersAfterTheAdd) {
  joinWifi("Office");
  page->addDeviceType("quillon");
  typeAndConfirm("zeta");
  EXPECT_EQ(prefixes.quillon(), (QStringList{"quillon", "abc", "zeta"}));
  EXPECT_EQ(repository->currentDevice(), nullptr);

  // "zeta" is already in the list by now, so adding the unrelated "omega" is enough to have the
  // joined name checked again. The match ignores case: "ZETA_0001" counts for "zeta".
  joinWifi("ZETA_0001");
  page->addDeviceType("quillon");
  typeAndConfirm("omega");
  ASSERT_NE(repository->currentDevice(), nullptr);
  EXPECT_EQ(repository->currentDevice()->ssid, "ZETA_0001");
  EXPECT_EQ(repository->currentDevice()->name, "ZETA_0001");
  // The setting's default.
  EXPECT_EQ(repository->currentDevice()->password, "90817263");
  EXPECT_EQ(repository->currentDevice()->sn, "");
}

TEST_F(DebugPageTest, deletingAsksThenClearsTheCurrentScannerOnlyWhenItsWifiStopsCounting) {
  joinWifi("abc_0001");
  // Adding an unrelated prefix makes the joined "abc_0001" the current scanner, which the
  // deletions below need.
  page->addDeviceType("pellar");
  typeAndConfirm("omega");
  const auto current = repository->currentDevice();
  ASSERT_NE(current, nullptr);

  // Another prefix goes: the Wi-Fi still counts.
  page->deleteDeviceType("quillon", 0);
  ASSERT_EQ(layer.shown.size(), 2U);
  EXPECT_EQ(layer.top().title(), "删除设备");
  EXPECT_EQ(layer.top().content(), "确认删除SlamDeviceType.quillon wifi： quillon_xxx ？");
  layer.top().confirm();
  EXPECT_EQ(prefixes.quillon(), QStringList{"abc"});
  // Compares the pointer, so the scanner must be the same object and not one built anew.
  EXPECT_EQ(repository->currentDevice(), current);

  // The one prefix in the joined name goes; a cancel first changes nothing.
  page->deleteDeviceType("quillon", 0);
  // "abc" moved up to index 0 when "quillon" was deleted, so the same index now means the other
  // prefix.
  ASSERT_EQ(layer.shown.size(), 3U);
  layer.top().cancel();
  EXPECT_EQ(prefixes.quillon(), QStringList{"abc"});
  page->deleteDeviceType("quillon", 0);
  ASSERT_EQ(layer.shown.size(), 4U);
  layer.top().confirm();
  EXPECT_TRUE(prefixes.quillon().isEmpty());
  EXPECT_EQ(repository->currentDevice(), nullptr);
  EXPECT_FALSE(storedLists().contains("\"abc\""));
}

TEST_F(DebugPageTest, withNoWifiKnownAddingAndDeletingChangeOnlyTheLists) {
  const auto pellar = storedPellar();
  // Set by hand, because without a joined Wi-Fi the page would not choose a scanner itself.
  repository->setCurrentDevice(pellar);
  page->addDeviceType("sorvik");
  typeAndConfirm("zeta");
  // The sorvik list is now "sorvik", "zeta"; removing index 0 leaves "zeta".
  page->deleteDeviceType("sorvik", 0);
  layer.top().confirm();
  EXPECT_EQ(prefixes.sorvik(), QStringList{"zeta"});
  EXPECT_EQ(repository->currentDevice(), pellar);
}

TEST_F(DebugPageTest, clearingTheCacheRemovesEveryPreferenceKeyAtOnce) {
  prefs.setText("SLAM_WIFI_CONFIG", "{}");
  prefs.setText("cachedCalib", "{}");
  prefs.setText("user.language", "zh");
  // Puts the three keys on disk first, so the empty file below proves that clearing removed them
  // there and not just in memory.
  ASSERT_TRUE(prefs.sync());
  page->clearCache();
  EXPECT_TRUE(prefs.keys().isEmpty());
  // The test does not sync again, so `clearCache` must have written the file itself.
  QSettings file(folders.path("prefs.ini"), QSettings::IniFormat);
  EXPECT_TRUE(file.allKeys().isEmpty());
  // Nothing is asked.
  EXPECT_TRUE(layer.shown.empty());
  // The lists in memory stay until the next start.
  EXPECT_EQ(prefixes.sorvik(), QStringList{"sorvik"});
}

TEST_F(DebugPageTest, theEntriesOpenTheirPagesAndAMissingRouteOpensNothing) {
  page->openSlamDebug();
  ASSERT_EQ(navigator.routes().size(), 1U);
  EXPECT_EQ(navigator.routes().back().page.page.toString(),
            "qrc:/ui/debug/slam_debug/SlamDebug.qml");
  // Not registered in this build: the shell prints one line and opens nothing.
  page->openKavoDebug();
  EXPECT_EQ(navigator.routes().size(), 1U);
  // The scanner Bluetooth LE debug page is pushed as a page of its own, without a route name.
  page->openSlamBtDebug();
  ASSERT_EQ(navigator.routes().size(), 2U);
  EXPECT_EQ(navigator.routes().back().page.page.toString(), "qrc:/ui/bluetooth/SlamBtDebug.qml");
  page->updateSlamWifiPrefix();
  EXPECT_TRUE(page->prefixDialogShown());
  page->closePrefixDialog();
  EXPECT_FALSE(page->prefixDialogShown());
}

}  // namespace
}  // namespace veyrun
