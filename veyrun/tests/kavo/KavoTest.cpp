/*
 * Drives a Kavo built from injected parts: a configuration on a real preference file, and
 * recorders for the status window, dialogs, announcer and device reports. After init(),
 * configuration changes reach it through the listener, and device connections through the
 * repository the fixture shares with it. The simulated receiver runs on a stepped clock, so a
 * connection or an APN hint appears only while a test lets that clock run. Tests then read the
 * recorders, the navigator's routes and the raw preference texts.
 */
#include "kavo/Kavo.h"

#include <gtest/gtest.h>

#include "app/Preferences.h"
#include "kavo/rtk/core/ReceiverTestWorld.h"
#include "kavo/rtk/core/RtkTestDoubles.h"
#include "route/Routes.h"
#include "support/TempFolders.h"

namespace kavo::test {
namespace {

using namespace std::chrono_literals;
using veyrun::test::SteppedClock;

constexpr char showKey[] = "config_show_status_window";
constexpr char expandKey[] = "config_status_window_expand";
constexpr char firstConnectKey[] = "config_first_connect_device";

// The module's start configuration on a real preference file (texts only), recording changes.
class PreferenceConfig final : public KavoStartConfig {
 public:
  explicit PreferenceConfig(veyrun::Preferences& prefs) : prefs(prefs) {}
  // On an empty file the window is off, but expand and first connect count as true.
  bool isShow() const override { return flag(showKey, false); }
  void setShow(bool show) override { store(showKey, show); }
  bool isExpand() const override { return flag(expandKey, true); }
  void setExpand(bool expand) override { store(expandKey, expand); }
  // Show and expand share one notification without a value, so the listener has to read the
  // configuration again to learn what changed.
  veyrun::Subscription listenStatusWindow(std::function<void()> onChange) override {
    return changes.listen([onChange = std::move(onChange)](const int&) { onChange(); });
  }
  bool isFirstConnect() const override { return flag(firstConnectKey, true); }
  void clearFirstConnect() override {
    // Written past store(), so clearing the mark does not notify the status window's listener.
    if (isFirstConnect()) prefs.setText(firstConnectKey, "false");
  }

 private:
  // Only the exact text "true" means on; absent is used just when the key has no text at all.
  bool flag(const char* key, bool absent) const {
    const auto text = prefs.text(key);
    return text ? *text == "true" : absent;
  }
  void store(const char* key, bool value) {
    // With !value as the default a missing key differs from the new value, so the first write is
    // stored even if it equals the reader's default: setExpand(true) on an empty file compares
    // false with true and writes "true". Setting the same value again writes and notifies nothing.
    if (flag(key, !value) == value && prefs.text(key)) return;
    prefs.setText(key, value ? "true" : "false");
    // The number itself means nothing; raising it gives the listeners a change to hear of.
    changes.set(changes.value() + 1);
  }
  veyrun::Preferences& prefs;
  veyrun::Observable<int> changes{0};
};

// Keeps the callback from show(), so a test can play the user who folds or unfolds the window.
class RecordingWindow final : public StatusWindow {
 public:
  bool isShowing() const override { return showing; }
  void show(bool expanded, std::function<void(bool)> onExpand) override {
    showing = true;
    shownExpanded.push_back(expanded);
    onExpandChanged = std::move(onExpand);
  }
  void remove() override {
    showing = false;
    // Counts calls, also those made while nothing is showing.
    ++removed;
  }
  bool showing = false;
  std::vector<bool> shownExpanded;
  int removed = 0;
  std::function<void(bool)> onExpandChanged;
};

// Keeps the last dialog's confirmation; calling confirm stands for the user's press.
class RecordingDialogs final : public MessageDialogs {
 public:
  void showMessageDialog(const QString& title, const QString& content,
                         std::function<void()> onConfirm) override {
    shown.append(title + " / " + content);
    confirm = std::move(onConfirm);
  }
  QStringList shown;
  std::function<void()> confirm;
};

// One object plays both services; the two init() overloads are told apart by their parameter, the
// streams or the test flag.
struct RecordingServices final : Announcer, DeviceReports {
  void init(ReceiverStreams& streams) override {
    ++announcerStarts;
    announced = &streams;
  }
  void init(bool isTest) override { reportStarts.push_back(isTest); }
  int announcerStarts = 0;
  ReceiverStreams* announced = nullptr;
  std::vector<bool> reportStarts;
};

class KavoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    veyrun::Routes::clearRegistrations();
    veyrun::Routes::registerPage("/", {QUrl("qrc:/test/Root.qml"), {}});
    ASSERT_TRUE(navigator.pushNamed("/"));
  }
  void TearDown() override { veyrun::Routes::clearRegistrations(); }
  void start(bool isTest = false) { kavo.init(navigator, veyrun::KavoEdition::pimra, isTest); }
  // Each call connects a new simulated device, which is what lets a test make a second connection.
  void connectSimulator() {
    Started<bool> connecting(repository.newTestDevice().connect());
    ASSERT_TRUE(passUntil(
        clock, [&] { return connecting.done(); }, 6s));
  }

  veyrun::test::TempFolders folders;
  veyrun::Preferences prefs{folders.path("prefs.ini")};
  PreferenceConfig config{prefs};
  RecordingWindow window;
  RecordingDialogs dialogs;
  RecordingServices services;
  SteppedClock clock;
  FakeApnDatabase database;
  KavoRepository repository{
      KavoRepositoryDeps{.timers = clock, .apnDatabase = &database, .measurers = {}, .ntrip = {}}};
  veyrun::Navigator navigator;
  // Declared last and so destroyed first, while the repository and the recorders it points to
  // still exist.
  Kavo kavo{repository, KavoSeams{.config = &config,
                                  .statusWindow = &window,
                                  .dialogs = &dialogs,
                                  .announcer = &services,
                                  .reports = &services}};
};

// The second init() differs in its test flag, so a restart would show up as isTest() false or a
// second entry in reportStarts.
TEST_F(KavoTest, StartsItsServicesOnce) {
  start(true);
  start(false);
  EXPECT_TRUE(kavo.isStarted());
  EXPECT_EQ(kavo.edition(), veyrun::KavoEdition::pimra);
  EXPECT_TRUE(kavo.isTest());
  EXPECT_EQ(services.announcerStarts, 1);
  EXPECT_EQ(services.announced, &repository);
  EXPECT_EQ(services.reportStarts, std::vector<bool>{true});
}

TEST_F(KavoTest, StatusWindowFollowsItsConfiguration) {
  start();
  EXPECT_FALSE(window.showing) << "absent counts as off";
  EXPECT_EQ(window.removed, 1);
  // Written straight to the file, which raises no notification; the window can learn of it only by
  // reading the configuration again when setShow() reports a change.
  prefs.setText(expandKey, "false");
  config.setShow(true);
  ASSERT_TRUE(window.showing);
  EXPECT_EQ(window.shownExpanded, std::vector<bool>{false});
  window.onExpandChanged(true);
  EXPECT_EQ(prefs.text(expandKey), "true");
  // An expand change does not show the window a second time.
  EXPECT_EQ(window.shownExpanded.size(), 1u);
  config.setShow(false);
  EXPECT_FALSE(window.showing);
}

TEST_F(KavoTest, FirstConnectionSwitchesTheWindowOnOnlyOnce) {
  start();
  connectSimulator();
  EXPECT_EQ(prefs.text(firstConnectKey), "false");
  EXPECT_EQ(prefs.text(showKey), "true");
  EXPECT_TRUE(window.showing);
  // The user switches it off; a later connection leaves that alone.
  config.setShow(false);
  // A new device, but the stored first-connect text is "false" by now, so the show setting must
  // stay as the user left it.
  connectSimulator();
  EXPECT_EQ(prefs.text(showKey), "false");
  EXPECT_FALSE(window.showing);
}

TEST_F(KavoTest, ApnHintShowsOncePerDeviceAndOpensTheApnPageAboveTheRoot) {
  veyrun::Routes::registerModuleRoutes(
      {{QString::fromLatin1(Kavo::apnSettingsRoute),
        [](const QVariant&) {
          return std::optional<veyrun::PageSpec>({QUrl("qrc:/test/Apn.qml"), {}});
        }},
       {"/other", [](const QVariant&) {
          return std::optional<veyrun::PageSpec>({QUrl("qrc:/test/Other.qml"), {}});
        }}});
  // Two pages above the root give three routes; the confirmation has to drop both before it opens
  // the APN page, which leaves two.
  ASSERT_TRUE(navigator.pushNamed("/other"));
  ASSERT_TRUE(navigator.pushNamed("/other"));
  start();
  connectSimulator();
  // The simulator's APN "12345" is none of the database's names for its operator 222/01.
  ASSERT_TRUE(passUntil(
      clock, [&] { return !dialogs.shown.isEmpty(); }, 15s));
  // Time for a repeated hint to turn up, so the single entry below shows that the device was asked
  // about once.
  pass(clock, 10s);
  EXPECT_EQ(dialogs.shown, QStringList{"APN Parameter exception / KAVO APN parameter may be "
                                       "incorrect, change it?"});
  dialogs.confirm();
  ASSERT_EQ(navigator.routes().size(), 2u);
  EXPECT_EQ(navigator.routes().front().name, "/");
  EXPECT_EQ(navigator.routes().back().page.page, QUrl("qrc:/test/Apn.qml"));
  // A new device may show it again.
  connectSimulator();
  ASSERT_TRUE(passUntil(
      clock, [&] { return dialogs.shown.size() == 2; }, 15s));
}

// With every seam null the APN check still runs and marks the device as hinted, although there is
// no dialog to show it.
TEST_F(KavoTest, MissingServicesAreSkipped) {
  Kavo bare{repository, KavoSeams{}};
  bare.init(navigator, veyrun::KavoEdition::veyrun, false);
  connectSimulator();
  pass(clock, 15s);
  EXPECT_TRUE(bare.isStarted());
  ASSERT_NE(repository.device(), nullptr);
  EXPECT_TRUE(repository.device()->apnHintShown());
}

}  // namespace
}  // namespace kavo::test
