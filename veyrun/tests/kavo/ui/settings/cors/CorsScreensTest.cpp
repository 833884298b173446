// The CORS settings page, its dialogs and the server-add page on their real QML files,
// offscreen, over the receiver simulator, a loopback caster and the module's stores with a
// real keyring. Screenshots go to test-artifacts/kavo-cors-*.png.
#include <gtest/gtest.h>

#include <QDir>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>

#include "BuildPath.h"
#include "TestCaster.h"
#include "app/KeychainSecureStore.h"
#include "app/Preferences.h"
#include "kavo/data/config/CorsConfig.h"
#include "kavo/data/config/KavoConfigManager.h"
#include "kavo/generated/AppLocalizationsDelegate.h"
#include "kavo/generated/l10n/S.h"
#include "kavo/ui/common/ModalLayer.h"
#include "kavo/ui/settings/cors/CorsPages.h"
#include "kavo/ui/support/SimulatedReceiver.h"
#include "route/Navigator.h"
#include "support/QuickWaits.h"
#include "support/ReadingDirection.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "widgets/UiDimens.h"
#include "widgets/overlay/ToastService.h"

namespace kavo::test {
namespace {

using namespace std::chrono_literals;
using veyrun::emulator::ReceiverSimulator;
using veyrun::emulator::TestCaster;

// Holds the whole page stack for one test. Two kinds of time run here: the receiver and toasts
// follow world.clock, which the test moves, while QML animations follow real time and need
// QTest::qWait.
class CorsScreensTest : public ::testing::Test {
 protected:
  // The texts are loaded once for the suite, in English, because the tests compare against English
  // wording.
  static void SetUpTestSuite() {
    veyrun::test::await(l10n::S::load(veyrun::l10n::LocaleId::fromCodes("en")));
  }
  void SetUp() override {
    // Must come first: the port is known only once the caster listens, and it goes into the saved
    // server below.
    ASSERT_TRUE(caster.listen());
    // Three mount points, which later appear as three rows in the dialog.
    caster.setAnswer(TestCaster::sourceTable(3));
    ASSERT_TRUE(world.connectReceiver());
    auto config = veyrun::test::await(configs.getConfig<CorsConfig>());
    ASSERT_TRUE(config);
    cors = *config;
    ASSERT_TRUE(veyrun::test::await(cors->setServer("127.0.0.1", "Loopback", caster.port())));
    // Names the server by the label stored just above. Both are written before the page is pushed,
    // so it opens with Loopback chosen and no mount point.
    cors->saveLastSettings(CorsSettings{
        .server = "Loopback", .mountPointMode = MountPointInputMode::auto_, .mountPointName = ""});
    // Same size as the view below, so that sizes scaled by dimens fit the window.
    dimens.setWindowSize(375, 667);
    QQmlContext* context = view.rootContext();
    // Has to precede setSource(), since the QML looks these objects up while it loads.
    provideAll(*context->engine(), dimens, navigator, modal, toasts, pages);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(375, 667);
    view.setSource(QUrl::fromLocalFile(
        QDir(QString(VEYRUN_KAVO_CORS_TEST_QML_DIR)).filePath("CorsScreens.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    view.show();
    // Clicks and screenshots need a window that is really shown, even offscreen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    navigator.pushPage({root().resolved(QUrl("kavo/ui/settings/cors/CORSSettingsPage.qml")), {}});
    ASSERT_TRUE(turnUntil([&] { return text("kavoHeaderTitle") == "CORS Settings"; }));
    // The title appears with the page, but the address only once the stored server is loaded; the
    // port at its end shows that loading is done.
    ASSERT_TRUE(turnUntil(
        [&] { return text("corsAddressRow", "value").endsWith(QString::number(caster.port())); }));
  }
  // Closes the dialog and pops the pages while the objects they use still exist, then unloads the
  // QML by setting an empty source.
  void TearDown() override {
    modal.close();
    while (navigator.canPop()) navigator.pop();
    view.setSource({});
  }

  static QUrl root() {
    return QUrl::fromLocalFile(QString(VEYRUN_QML_SOURCE_DIR) + QStringLiteral("/"));
  }
  // Each step handles about 1 ms of real events and moves the test clock 5 ms, so a span of 20 ms
  // takes four steps. A span that is no multiple of 5 is rounded up: 7 ms becomes 10.
  bool turn(std::chrono::milliseconds span) {
    for (auto at = 0ms; at < span; at += 5ms) {
      QTest::qWait(1);
      pass(world.clock, 5ms);
    }
    return true;
  }
  // The limit counts test-clock time: 5 s are 1000 steps, so the real wait is usually shorter, or
  // longer if the condition itself waits. The condition is tried before the first step and once
  // more for the result, so it must be harmless to repeat.
  template <class Done>
  bool turnUntil(Done done, std::chrono::milliseconds limit = 5s) {
    for (auto at = 0ms; at < limit && !done(); at += 5ms) turn(5ms);
    return done();
  }
  // Lists a parent before its children and hidden items too; the order matters to callers that
  // take the last match or an index.
  static void collect(QQuickItem* root, std::vector<QQuickItem*>& into) {
    into.push_back(root);
    for (QQuickItem* child : root->childItems()) collect(child, into);
  }
  std::vector<QQuickItem*> visibleNamed(const QString& name) const {
    std::vector<QQuickItem*> all;
    std::vector<QQuickItem*> out;
    collect(view.contentItem(), all);
    for (QQuickItem* each : all) {
      // isVisible() is also false when a parent is hidden, so items on a covered page that was
      // hidden drop out. An item that is merely scrolled out of sight still counts.
      if (each->objectName() == name && each->isVisible()) out.push_back(each);
    }
    return out;
  }
  // Takes the last match, so when two pages or a dialog share a name, the one later in the tree
  // wins. Null when there is none.
  QQuickItem* item(const QString& name) const {
    const auto found = visibleNamed(name);
    return found.empty() ? nullptr : found.back();
  }
  QString text(const QString& name, const char* property = "text") const {
    QQuickItem* found = item(name);
    return found ? found->property(property).toString() : QStringLiteral("<none>");
  }
  // Clicks the middle of the item in window coordinates, so whatever lies on top there gets the
  // click. The short turn lets the click take effect.
  bool tap(QQuickItem* target) {
    if (!target) return false;
    QTest::mouseClick(&view, Qt::LeftButton, {},
                      target->mapToScene({target->width() / 2, target->height() / 2}).toPoint());
    turn(20ms);
    return true;
  }
  bool tap(const QString& name) {
    // Looks the item up again after the wait and keeps no pointer across it, since the QML may
    // replace items meanwhile.
    return turnUntil([&] { return item(name) != nullptr; }) && tap(item(name));
  }
  // The tap gives the field focus and the keys then go to the window. Nothing is cleared first, so
  // typing again adds to the text. Use Latin-1 characters only; toLatin1() turns others into 0.
  bool type(const QString& field, const QString& typed) {
    if (!tap(field)) return false;
    for (const QChar c : typed) QTest::keyClick(&view, c.toLatin1());
    turn(20ms);
    return true;
  }
  // An assertion in here ends only this helper; the calling test is marked as failed but goes on.
  void screenshot(const QString& name) {
    const QString folder = QString(VEYRUN_TEST_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    ASSERT_TRUE(view.grabWindow().save(QDir(folder).filePath("kavo-cors-" + name + ".png")));
  }
  // Empty while no toast is showing, so the text of one that has gone is not counted.
  QString toast() const { return toasts.toastVisible() ? toasts.toastText() : QString(); }

  // Members are built from top to bottom and destroyed in reverse. The world stands first so that
  // its clock outlives the toasts that run on it.
  SimulatedReceiver world;
  TestCaster caster;
  veyrun::test::TempFolders folders;
  // Kept in the test's temporary folder, so no settings carry over between tests.
  veyrun::Preferences preferences{folders.path("prefs.ini")};
  veyrun::KeychainSecureStore keychain;
  KavoConfigManager configs{preferences, &keychain, "127.0.0.1"};
  // Set in SetUp() from configs, and null before that.
  CorsConfig* cors = nullptr;
  veyrun::UiDimens dimens;
  veyrun::Navigator navigator;
  ModalLayer modal;
  veyrun::ToastService toasts{world.clock};
  // Declared after everything it is handed, so those objects are there when it is built and still
  // there when it is destroyed.
  CorsPages pages{CorsPages::Deps{.receivers = world.receivers,
                                  .configs = configs,
                                  .oldAccounts = keychain,
                                  .toasts = [this]() -> veyrun::ToastService& { return toasts; },
                                  .modal = modal,
                                  .navigator = navigator,
                                  .root = root()}};
  // Last member and so the first destroyed, before the objects its QML refers to.
  QQuickView view;
};

TEST_F(CorsScreensTest, FetchPickTypeAndSaveReachTheReceiver) {
  EXPECT_EQ(text("corsStatusText"), "--");
  EXPECT_EQ(item("corsStatusDot")->property("color").value<QColor>(), QColor("#4CAF50"));
  EXPECT_EQ(text("corsAddressRow", "value"), QStringLiteral("127.0.0.1:%1").arg(caster.port()));
  EXPECT_EQ(text("corsServerRow", "valueText"), "Loopback");
  // Nothing can be saved yet: there is no mount point, user name or password.
  EXPECT_FALSE(item("corsSaveButton")->property("enabled").toBool());
  screenshot("page-auto");

  // The empty select row starts a fetch; the dialog opens by itself with the first row.
  ASSERT_TRUE(tap("corsMountPointSelect"));
  ASSERT_TRUE(turnUntil([&] { return text("kavoDialogTitle") == "Mount Point"; }));
  ASSERT_TRUE(turnUntil([&] { return visibleNamed("mountPointRowTitle").size() == 3; }));
  const auto titles = visibleNamed("mountPointRowTitle");
  EXPECT_EQ(titles[0]->property("text").toString(), "1. MP1");
  EXPECT_EQ(visibleNamed("mountPointRowDetail")[0]->property("text").toString(), "STR; RTCM 3.2");
  // Bold marks the picked row, so the first one is chosen before any tap.
  EXPECT_TRUE(titles[0]->property("font").value<QFont>().bold());
  QTest::qWait(200);  // the dialog's fade-in runs in real time
  screenshot("mount-point-dialog");
  // Row 1 is the second one, MP2, so the value checked after confirming cannot be the row that was
  // picked by default.
  ASSERT_TRUE(tap(titles[1]));
  ASSERT_TRUE(tap("kavoDialogConfirm"));
  ASSERT_TRUE(turnUntil([&] { return !modal.active(); }));
  EXPECT_EQ(text("corsMountPointSelect", "value"), "MP2");

  ASSERT_TRUE(type("corsUsernameField", "ab"));
  ASSERT_TRUE(type("corsPasswordField", "cd"));
  EXPECT_EQ(item("corsPasswordField")->property("echoMode").toInt(), 2);  // TextInput.Password
  ASSERT_TRUE(turnUntil([&] { return item("corsSaveButton")->property("enabled").toBool(); }));
  ASSERT_TRUE(tap("corsSaveButton"));
  ASSERT_TRUE(turnUntil([&] { return toast() == "Operation successful"; }));
  const QStringList sent = world.simulator.writtenNamed("NTRIP");
  ASSERT_EQ(sent.size(), 1);
  // Compares up to the star that ends the fields: host, port, MP2, ab, cd. What follows the star
  // is not checked.
  EXPECT_TRUE(sent.front().startsWith(
      QStringLiteral("$OV,NTRIP,127.0.0.1,%1,MP2,ab,cd*").arg(caster.port())));
}

// The open page turns as the language changes: in Arabic the back at the right and pointing
// right, the automatic mode before the manual one from the right, the texts Arabic; in
// English again as it was.
TEST_F(CorsScreensTest, ArabicMirrorsTheOpenPageAtOnceAndEnglishTurnsItBack) {
  // This pointer is used across both language switches, so the test also relies on the page being
  // turned in place and not built anew.
  QQuickItem* back = item("kavoHeaderBack");
  ASSERT_NE(back, nullptr);
  // Taken before the switch, as the picture the Arabic arrow must mirror.
  const QImage englishArrow = veyrun::test::shownOf(*back);
  // Declared before the language object that is given its address, so it is destroyed after it.
  const l10n::AppLocalizationsDelegate moduleTexts;
  veyrun::test::AppLanguage language({&moduleTexts});
  ASSERT_TRUE(language.use("ar"));
  ASSERT_TRUE(turnUntil([&] { return veyrun::test::across(*back) > 0.5; }));
  // The anchored back moves at the switch, the row layout at its next polish, before the next
  // frame: read the modes once it is done.
  EXPECT_TRUE(turnUntil([&] {
    return veyrun::test::across(*item("corsModeAuto")) >
           veyrun::test::across(*item("corsModeManual"));
  }));
  EXPECT_NE(text("kavoHeaderTitle"), "CORS Settings");
  screenshot("page-ar");
  EXPECT_TRUE(veyrun::test::isMirrorImage(veyrun::test::shownOf(*back), englishArrow));

  ASSERT_TRUE(language.use("en"));
  EXPECT_TRUE(turnUntil([&] { return veyrun::test::across(*back) < 0.5; }));
  EXPECT_TRUE(turnUntil([&] {
    return veyrun::test::across(*item("corsModeAuto")) <
           veyrun::test::across(*item("corsModeManual"));
  }));
  EXPECT_EQ(text("kavoHeaderTitle"), "CORS Settings");
}

// Each error report replaces the one before: 2048 (bit 11) reads Account Error, 4096 (bit 12)
// reads Login Error, and 0 brings back the dashes.
TEST_F(CorsScreensTest, NackSaysSettingErrorAndErrorBitsTurnTheStatusRed) {
  // Set before the save at the end of the test, whose refusal must show up as the error toast.
  world.simulator.setNtripAnswer(ReceiverSimulator::NtripAnswer::nack);
  world.simulator.sendErrorReport(2048);
  ASSERT_TRUE(turnUntil([&] { return text("corsStatusText") == "Account Error"; }));
  EXPECT_EQ(item("corsStatusDot")->property("color").value<QColor>(), QColor("red"));
  world.simulator.sendErrorReport(4096);
  ASSERT_TRUE(turnUntil([&] { return text("corsStatusText") == "Login Error"; }));
  world.simulator.sendErrorReport(0);
  ASSERT_TRUE(turnUntil([&] { return text("corsStatusText") == "--"; }));

  ASSERT_TRUE(tap("corsModeManual"));
  ASSERT_TRUE(type("corsMountPointField", "TYPED"));
  ASSERT_TRUE(type("corsUsernameField", "ab"));
  ASSERT_TRUE(type("corsPasswordField", "c"));
  // One password character is not enough. The next call adds "d" to the "c" already there, and the
  // resulting "cd" enables the button.
  EXPECT_FALSE(item("corsSaveButton")->property("enabled").toBool());
  ASSERT_TRUE(type("corsPasswordField", "d"));
  ASSERT_TRUE(turnUntil([&] { return item("corsSaveButton")->property("enabled").toBool(); }));
  screenshot("page-manual");
  ASSERT_TRUE(tap("corsSaveButton"));
  ASSERT_TRUE(turnUntil([&] { return toast() == "Setting error"; }));
}

TEST_F(CorsScreensTest, HistoryDialogPicksDeletesAndConfirms) {
  ASSERT_TRUE(veyrun::test::await(cors->updateMountPointHistory("OLDER")));
  // Lets real time move on between the two entries, because the list is expected to show the
  // newest first.
  QTest::qWait(5);
  ASSERT_TRUE(veyrun::test::await(cors->updateMountPointHistory("NEWER")));
  ASSERT_TRUE(tap("corsModeManual"));
  // Text already in the field, so the end of the test shows that the picked name replaces it.
  ASSERT_TRUE(type("corsMountPointField", "MINE"));
  ASSERT_TRUE(tap("corsHistoryButton"));
  ASSERT_TRUE(turnUntil([&] { return text("kavoDialogTitle") == "History"; }));
  ASSERT_TRUE(turnUntil([&] { return visibleNamed("historyName").size() == 2; }));
  EXPECT_EQ(visibleNamed("historyName")[0]->property("text").toString(), "NEWER");
  // Checks a 12-hour clock: hours run from 01 to 12, so 00 or 13 would fail.
  EXPECT_TRUE(QRegularExpression(R"(^\d{4}/\d{2}/\d{2} (0[1-9]|1[0-2]):\d{2}:\d{2}$)")
                  .match(visibleNamed("historyTime")[0]->property("text").toString())
                  .hasMatch());
  // A long press slides the strip in on every row.
  QQuickItem* older = visibleNamed("historyRow")[1];
  // Presses near the left edge, away from the right side where the strip comes in.
  ASSERT_TRUE(veyrun::test::longPress(view, *older, QPointF(20, older->height() / 2)));
  // The strip's 120 ms slide runs in real time.
  ASSERT_TRUE(turnUntil([&] {
    QTest::qWait(10);
    const auto strips = visibleNamed("historyDeleteStrip");
    // The strip has arrived when its right edge meets the row's, x + width == row width. The count
    // is checked first because all_of is true for an empty list.
    return strips.size() == 2 && std::all_of(strips.begin(), strips.end(), [&](QQuickItem* s) {
             return s->x() + s->width() == older->width();
           });
  }));
  QTest::qWait(200);
  screenshot("history-dialog");
  // Deleting the picked row keeps the pick: confirming still returns its name.
  ASSERT_TRUE(tap(visibleNamed("historyName")[1]));
  // Index 1 is OLDER, the row picked just above; NEWER is at index 0.
  ASSERT_TRUE(tap(visibleNamed("historyDelete")[1]));
  ASSERT_TRUE(tap("historyDeleteConfirm"));
  ASSERT_TRUE(turnUntil([&] { return visibleNamed("historyName").size() == 1; }));
  ASSERT_TRUE(tap("kavoDialogConfirm"));
  ASSERT_TRUE(turnUntil([&] { return !modal.active(); }));
  EXPECT_EQ(item("corsMountPointField")->property("text").toString(), "OLDER");
  auto left = cors->mountPointHistories();
  ASSERT_TRUE(left);
  // Only NEWER is left in the store: confirming the deleted OLDER did not put it back, and typing
  // MINE did not add it.
  ASSERT_EQ(left->size(), 1u);
  EXPECT_EQ(left->front().name, "NEWER");
}

TEST_F(CorsScreensTest, CustomOpensTheServerAddPageWhoseServersReachTheDropDown) {
  // Counted up front, so the final check does not depend on how many servers are there from the
  // start.
  const auto before = item("corsServerRow")->property("items").toList().size();
  // The drop-down's first entry, "custom", carries the add icon; a server's does not.
  ASSERT_TRUE(tap("settingDropdown"));
  ASSERT_TRUE(turnUntil([&] { return item("settingDropdownEntry0") != nullptr; }));
  const auto icons = visibleNamed("settingDropdownAdd");
  ASSERT_EQ(icons.size(), 1U);
  EXPECT_TRUE(item("settingDropdownEntry0")->isAncestorOf(icons.front()));
  screenshot("server-dropdown");
  ASSERT_TRUE(tap("settingDropdownEntry0"));
  ASSERT_TRUE(turnUntil([&] { return text("kavoHeaderTitle") == "custom"; }));
  // It slides in from the right edge.
  QQuickItem* page = item("serverLabelRow");
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(item("serverAddCheck")->property("enabled").toBool());
  ASSERT_TRUE(type("serverLabelField", "Mine"));
  ASSERT_TRUE(type("serverHostField", "127.0.0.1"));
  ASSERT_TRUE(type("serverPortField", "21a01"));
  // The port field drops the letter: "21a01" becomes "2101".
  EXPECT_EQ(item("serverPortField")->property("text").toString(), "2101");
  ASSERT_TRUE(turnUntil([&] { return item("serverAddCheck")->property("enabled").toBool(); }));
  // The slide-in runs in real time and ends with the page in place.
  ASSERT_TRUE(turnUntil([&] {
    QTest::qWait(20);
    // In place means a left edge at 20 scaled units. The comparison is exact, so it holds only
    // once the slide has ended, and screenshots and taps wait for that.
    return page->mapToScene({0, 0}).x() == 20 * dimens.w();
  }));
  screenshot("server-add");
  ASSERT_TRUE(tap("serverAddCheck"));
  ASSERT_TRUE(turnUntil([&] { return toast() == "Saved successfully"; }));
  // Three servers were listed and "Mine" makes four; the new one is last, which is why back() is
  // used for its detail and close button.
  ASSERT_TRUE(turnUntil([&] { return visibleNamed("serverEntry").size() == 4; }));
  EXPECT_EQ(visibleNamed("serverEntryDetail").back()->property("text").toString(),
            "127.0.0.1  2101");
  // Delete it again through the dialog.
  ASSERT_TRUE(tap(visibleNamed("serverEntryClose").back()));
  ASSERT_TRUE(turnUntil([&] { return text("kavoDialogTitle") == "delete"; }));
  EXPECT_EQ(text("corsDialogText"), "Mine\n127.0.0.1  2101");
  ASSERT_TRUE(tap("kavoDialogConfirm"));
  ASSERT_TRUE(turnUntil([&] { return visibleNamed("serverEntry").size() == 3; }));
  // Written straight to the store while the add page is still on top, so the settings page must
  // pick it up when it is shown again.
  ASSERT_TRUE(veyrun::test::await(cors->setServer("127.0.0.1", "Added", 2102)));
  navigator.pop();
  ASSERT_TRUE(turnUntil([&] {
    // The row may not be visible until the pop is through, so it is checked for null first. "Mine"
    // was added and deleted again, which leaves "Added" as the one extra entry.
    return item("corsServerRow") &&
           item("corsServerRow")->property("items").toList().size() == before + 1;
  }));
}

}  // namespace
}  // namespace kavo::test
