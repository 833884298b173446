// The scanner's RTK settings page on its real QML, offscreen, over a quillon controller on the
// scanner emulator, a loopback caster, the module's stores in a temporary folder and the
// module's modal layer and toasts. Screenshots go to test-artifacts/rtk-settings-*.png.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include "BuildPath.h"
#include "TestCaster.h"
#include "app/Preferences.h"
#include "generated/l10n/AppLocalizationDelegate.h"
#include "generated/l10n/S.h"
#include "kavo/data/config/CorsConfig.h"
#include "kavo/data/config/KavoConfigManager.h"
#include "kavo/generated/AppLocalizationsDelegate.h"
#include "kavo/generated/l10n/S.h"
#include "kavo/ui/common/ModalLayer.h"
#include "route/Navigator.h"
#include "slam/controllers/ControllerFixture.h"
#include "support/ManualTimerSource.h"
#include "support/ReadingDirection.h"
#include "ui/settings/rtk/RtkSettingsPages.h"
#include "ui/settings/rtk/SlamRtkDataPages.h"
#include "widgets/UiDimens.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using emulator::ScriptedReply;
using emulator::TestCaster;

// Old accounts: none stored, none kept.
class NoOldAccounts final : public SecureStore {
 public:
  // Reports success without an entry, as an empty keyring does. Writes and removals also succeed
  // but keep nothing, so a page that wrote an account here would not find it again.
  QCoro::Task<Result<std::optional<QString>, SecureStoreCode>> read(QString) override {
    co_return std::optional<QString>{};
  }
  QCoro::Task<Result<void, SecureStoreCode>> write(QString, QString) override { co_return {}; }
  QCoro::Task<Result<void, SecureStoreCode>> remove(QString) override { co_return {}; }
};

// Stands in for the data pages of the shell: records which scanner's page was asked for.
class RtkSettingsScreenTest : public test::ControllerFixture {
 protected:
  static void SetUpTestSuite() {
    // This function runs once for each suite, so again for the failing-link fixture derived from
    // this one. The static keeps the QML registration to a single run in the process.
    static const bool registered = [] {
      l10n::AppLocalizationDelegate().registerQmlModule();
      return true;
    }();
    ASSERT_TRUE(registered);
    // Application and module have separate texts, and both must be English because the tests
    // compare visible strings.
    test::await(l10n::S::load(l10n::LocaleId::fromCodes("en")));
    test::await(kavo::l10n::S::load(l10n::LocaleId::fromCodes("en")));
  }
  void SetUp() override {
    ControllerFixture::SetUp();
    ASSERT_TRUE(quillonStarted) << quillon.errorString().toStdString();
    ASSERT_TRUE(caster.listen());
    caster.setAnswer(TestCaster::sourceTable(3));
    auto config = test::await(configs.getConfig<kavo::CorsConfig>());
    ASSERT_TRUE(config);
    // Points into the manager, which keeps ownership, so it is valid as long as configs lives.
    cors = *config;
    auto presets = cors->servers();
    ASSERT_TRUE(presets);
    // With the presets gone and one loopback server added, the page has a single server to open
    // on, and no fetch can go to a caster outside.
    for (const auto& preset : *presets) ASSERT_TRUE(test::await(cors->deleteServer(preset.name)));
    ASSERT_TRUE(test::await(cors->setServer("127.0.0.1", "Loopback", caster.port())));

    // Both ports have to be in the context before the controller is created from it, so that its
    // API and RPC traffic goes to the emulator.
    context.api.port = quillon.port();
    context.rpcPort = quillon.port();
    BaseSlamDevice record;
    record.sn = QStringLiteral("QUILLON2204001");
    device = SlamControllerFactory::createController(record, context);
    device->setIp(QStringLiteral("127.0.0.1"));
    // Set by hand in place of a connection sequence; a later test switches it to disconnected in
    // the same way.
    device->setConnectState(SlamConnectErrorState::connected);

    dimens.setWindowSize(375, 667);
    QQmlContext* root = view.rootContext();
    // The objects must be known to the engine before setSource, as the QML looks for them while it
    // loads.
    provideAll(*root->engine(), dimens, navigator);
    kavo::ModalLayer::provide(*root->engine(), modal);
    provideAll(*root->engine(), toasts, pages, dataPages);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(375, 667);
    view.setSource(QUrl::fromLocalFile(
        QDir(QString(VEYRUN_RTK_SETTINGS_TEST_QML_DIR)).filePath("RtkSettingsWindow.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    view.show();
    // Clicks are sent to the window's coordinates, so it has to be exposed before the first tap.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Runs with the device connected but the page not yet pushed, which lets a derived fixture
    // decide what the first status read finds.
    beforeOpen();
    navigator.pushPage(
        {QUrl::fromLocalFile(QString(VEYRUN_SOURCE_DIR) + "/ui/settings/rtk/RtkSettingsPage.qml"),
         {{"device", QVariant::fromValue<QObject*>(device.get())}}});
    ASSERT_TRUE(turnUntil([&] { return text("kavoHeaderTitle") == "RTK Settings"; }));
    // The title alone shows that the page is loaded. The address appears once the server list has
    // been read and applied, and the tests rely on that.
    ASSERT_TRUE(turnUntil([&] {
      return text("rtkAddressRow", "value") == QStringLiteral("127.0.0.1:%1").arg(caster.port());
    }));
  }
  // What the scanner reports before its page opens.
  virtual void beforeOpen() {}
  void TearDown() override {
    // The dialog closes first, then the pages are popped and the root is dropped. The wait at the
    // end lets deferred deletions run while the stores, the device and the services still exist.
    modal.close();
    while (navigator.canPop()) navigator.pop();
    view.setSource({});
    turn(300ms);
  }

  bool turn(std::chrono::milliseconds span) {
    // Runs the event loop in steps of 5 ms for the whole span. The return value is constant and
    // tells nothing.
    for (auto at = 0ms; at < span; at += 5ms) QTest::qWait(5);
    return true;
  }
  template <class Done>
  bool turnUntil(Done done, std::chrono::milliseconds limit = 8s) {
    // Ends early when the condition holds and asks it once more after the last step. The limit
    // counts steps: 8 s are 1600 turns, without the time spent in the condition.
    for (auto at = 0ms; at < limit && !done(); at += 5ms) turn(5ms);
    return done();
  }
  static void collect(QQuickItem* root, std::vector<QQuickItem*>& into) {
    // Parents come before their children and siblings in the order of childItems(). This is the
    // visual tree, so it also reaches delegates and dialogs that are not found as QObject
    // children.
    into.push_back(root);
    for (QQuickItem* child : root->childItems()) collect(child, into);
  }
  std::vector<QQuickItem*> visibleNamed(const QString& name) const {
    std::vector<QQuickItem*> all;
    std::vector<QQuickItem*> out;
    collect(view.contentItem(), all);
    for (QQuickItem* each : all) {
      // isVisible() is false too when a parent is hidden, so items of a hidden page or dialog drop
      // out. Names may repeat, as with the titles of the picker's rows.
      if (each->objectName() == name && each->isVisible()) out.push_back(each);
    }
    return out;
  }
  QQuickItem* item(const QString& name) const {
    const auto found = visibleNamed(name);
    // Of several visible items with the name the last in walk order is taken, which favours a
    // layer added later over the one beneath it.
    return found.empty() ? nullptr : found.back();
  }
  QString text(const QString& name, const char* property = "text") const {
    QQuickItem* found = item(name);
    // A missing item gives a marker and not an empty string, so a field that is absent cannot pass
    // for one that is empty.
    return found ? found->property(property).toString() : QStringLiteral("<none>");
  }
  bool tap(QQuickItem* target) {
    if (!target) return false;
    // Clicks the middle of the item in scene coordinates. True says that the click was sent, not
    // that the item took it: a disabled button gives true as well, so callers check the effect.
    QTest::mouseClick(&view, Qt::LeftButton, {},
                      target->mapToScene({target->width() / 2, target->height() / 2}).toPoint());
    turn(20ms);
    return true;
  }
  bool tap(const QString& name) {
    // Waits for the item to appear and looks it up again for the click, because a pointer from
    // before the wait could be out of date.
    return turnUntil([&] { return item(name) != nullptr; }) && tap(item(name));
  }
  bool type(const QString& field, const QString& typed) {
    // The tap gives the field its focus, and the keys then add to what is there: typing r and
    // later o leaves ro. Only characters within Latin-1 can be typed this way.
    if (!tap(field)) return false;
    for (const QChar c : typed) QTest::keyClick(&view, c.toLatin1());
    turn(20ms);
    return true;
  }
  void screenshot(const QString& name) {
    const QString folder = QString(VEYRUN_TEST_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    ASSERT_TRUE(view.grabWindow().save(QDir(folder).filePath("rtk-settings-" + name + ".png")));
  }
  // Empty means that no toast is showing, even if the service still holds the text of an earlier
  // one.
  QString toast() const { return toasts.toastVisible() ? toasts.toastText() : QString(); }
  // Sets the command code alone and leaves the other codes at zero, so that nothing but its bits
  // can change the panel. The reply is sticky, so later polls get the same status, and one read is
  // awaited here so that the device has taken it in before the test goes on.
  void scriptCommandCode(qint64 code) {
    QJsonObject status;
    for (const char* key : {"code_mcu", "code_fpga", "code_i2000", "code_imu", "code_raster",
                            "code_time_sync", "code_lidar", "code_camera"}) {
      status.insert(QLatin1String(key), 0);
    }
    status.insert("code_command", code);
    auto reply = ScriptedReply::withEnvelope(ok(status));
    reply.sticky = true;
    quillon.script().add("/slam/get_error_status", reply);
    auto read = device->getErrorStatus();
    ASSERT_TRUE(test::await(std::move(read)));
  }
  // Fetch, pick the second row, type the account: the form is ready to save.
  void fillForm(const QString& user, const QString& password) {
    // No row is selected at first, so this tap both starts the fetch and opens the picker; the
    // rows appear when the caster has answered.
    ASSERT_TRUE(tap("rtkMountPointRow"));
    ASSERT_TRUE(turnUntil([&] { return text("kavoDialogTitle") == "Mount Point"; }));
    ASSERT_TRUE(turnUntil([&] { return visibleNamed("mountPointRowTitle").size() == 3; }));
    // Index 1 is the second row, MP2. The picker opens on the first row, so the value on the page
    // proves the pick.
    ASSERT_TRUE(tap(visibleNamed("mountPointRowTitle")[1]));
    ASSERT_TRUE(tap("kavoDialogConfirm"));
    ASSERT_TRUE(turnUntil([&] { return text("rtkMountPointRow", "value") == "MP2"; }));
    ASSERT_TRUE(type("rtkUsernameField", user));
    ASSERT_TRUE(type("rtkPasswordField", password));
  }

  emulator::ScannerEmulator quillon{
      {.model = emulator::ScannerModel::quillon, .serial = QStringLiteral("QUILLON2204001")}};
  // Started during construction, since SetUp reads the port before it creates the controller.
  bool quillonStarted = quillon.start();
  // Shared by the toasts, the caster fetch and the status panel, so one advance moves the time of
  // all three.
  test::ManualTimerSource timers;
  TestCaster caster;
  NoOldAccounts oldAccounts;
  kavo::KavoConfigManager configs{prefs, &oldAccounts, "127.0.0.1"};
  kavo::CorsConfig* cors = nullptr;
  // Stands above the pages and the view and so outlives the QML that refers to it.
  std::unique_ptr<SlamDevice> device;
  UiDimens dimens;
  Navigator navigator;
  kavo::ModalLayer modal;
  ToastService toasts{timers};
  // Stores, toasts and the dialog layer are fetched through functions at the time of use, while
  // navigator and timers are bound right here and have to be declared above.
  RtkSettingsPages pages{RtkSettingsPagesDeps{
      .configs = [this]() -> kavo::KavoConfigManager& { return configs; },
      .oldAccounts = [this]() -> SecureStore& { return oldAccounts; },
      .toasts = [this]() -> ToastService& { return toasts; },
      .modal = [this]() -> kavo::ModalLayer& { return modal; },
      .navigator = navigator,
      .timers = timers,
      .scannerOf = &slamScannerAccess,
      .makeStatus = [this](SlamDevice* scanner,
                           QObject* parent) { return makeNtripStatus(scanner, timers, parent); },
      .kavoRoot = QUrl::fromLocalFile(QString(VEYRUN_SOURCE_DIR) + "/")}};
  SlamRtkDataPages dataPages{SlamRtkDataPagesDeps{.subscriptionOf = {}, .navigator = navigator}};
  // Declared last and so destroyed first: its engine must go before the objects that its QML uses.
  QQuickView view;
};

TEST_F(RtkSettingsScreenTest, FetchPickTypeAndSaveReachTheScannerAndThePanelReloads) {
  EXPECT_EQ(text("rtkServerRow", "valueText"), "Loopback");
  // Neither a mount point nor an account has been given yet, so there is nothing that could be
  // saved.
  EXPECT_FALSE(item("rtkSaveButton")->property("enabled").toBool());
  ASSERT_TRUE(turnUntil([&] { return text("rtkStatusRtcmText") == "Normal"; }));
  EXPECT_EQ(item("rtkStatusAccountError"), nullptr);
  screenshot("page-normal");

  // The row without a selection fetches; the picker opens on the first row.
  ASSERT_TRUE(tap("rtkMountPointRow"));
  ASSERT_TRUE(turnUntil([&] { return visibleNamed("mountPointRowTitle").size() == 3; }));
  EXPECT_EQ(text("kavoDialogTitle"), "Mount Point");
  EXPECT_EQ(visibleNamed("mountPointRowTitle")[0]->property("text").toString(), "1. MP1");
  QTest::qWait(200);  // the dialog's fade-in runs in real time
  screenshot("mount-point-picker");
  ASSERT_TRUE(tap(visibleNamed("mountPointRowTitle")[1]));
  ASSERT_TRUE(tap("kavoDialogConfirm"));
  ASSERT_TRUE(turnUntil([&] { return text("rtkMountPointRow", "value") == "MP2"; }));

  // One character keeps save disabled; two in both fields enable it.
  ASSERT_TRUE(type("rtkUsernameField", "r"));
  ASSERT_TRUE(type("rtkPasswordField", "pw"));
  // The user name is still one character long; the password already has its two.
  EXPECT_FALSE(item("rtkSaveButton")->property("enabled").toBool());
  ASSERT_TRUE(type("rtkUsernameField", "o"));
  ASSERT_TRUE(turnUntil([&] { return item("rtkSaveButton")->property("enabled").toBool(); }));
  // The panel has read the settings before, so a later read can be told from those only by a
  // higher count.
  const auto readsBefore = quillon.requestsTo("/rtk/get_ntrip_settings").size();
  ASSERT_TRUE(tap("rtkSaveButton"));
  ASSERT_TRUE(turnUntil([&] { return toast() == "Operation successful"; }));
  const auto server = quillon.requestsTo("/rtk/set_ntrip_server");
  const auto mes = quillon.requestsTo("/rtk/set_ntrip_mes");
  ASSERT_EQ(server.size(), 1u);
  ASSERT_EQ(mes.size(), 1u);
  EXPECT_EQ(QString::fromUtf8(server[0].target),
            QStringLiteral("/rtk/set_ntrip_server?host=127.0.0.1&port=%1").arg(caster.port()));
  EXPECT_EQ(QString::fromUtf8(mes[0].target), "/rtk/set_ntrip_mes?user=ro&pwd=pw&mntp=MP2");
  // The panel reads the scanner's settings again and shows what it now holds.
  ASSERT_TRUE(turnUntil(
      [&] { return quillon.requestsTo("/rtk/get_ntrip_settings").size() > readsBefore; }));
  // The row shows a label before the value, so the end of the text is compared.
  ASSERT_TRUE(turnUntil([&] { return text("rtkStatusMountPoint").endsWith("MP2"); }));
  EXPECT_TRUE(text("rtkStatusUsername").endsWith("ro"));

  // Time-out and account error from the scanner's status bits.
  scriptCommandCode(0x6000);
  // The panel's poll runs on the manual timers and would not happen by waiting; one second of
  // advance makes it read the new status.
  timers.advance(1000ms);
  ASSERT_TRUE(turnUntil([&] { return text("rtkStatusRtcmText") == "Receive Timeout"; }));
  ASSERT_TRUE(turnUntil([&] { return item("rtkStatusAccountError") != nullptr; }));
  EXPECT_EQ(text("rtkStatusAccountError"), "Account Error");
  screenshot("page-timeout-account-error");
}

// A scanner whose caster already refuses the account and whose corrections have stopped.
class RtkSettingsFailingLinkTest : public RtkSettingsScreenTest {
 protected:
  // 0x6000 has two bits set, 0x4000 and 0x2000, and with both the panel shows the time-out and the
  // account error. They are in place before the page is pushed.
  void beforeOpen() override { scriptCommandCode(0x6000); }
};

TEST_F(RtkSettingsFailingLinkTest, TheStatusBitsShowAsThePanelOpensWithoutWaitingForThePoll) {
  // No timer is advanced: the panel reads the bits once it is ready.
  ASSERT_TRUE(turnUntil([&] { return text("rtkStatusRtcmText") == "Receive Timeout"; }));
  ASSERT_TRUE(turnUntil([&] { return item("rtkStatusAccountError") != nullptr; }));
  EXPECT_EQ(text("rtkStatusAccountError"), "Account Error");
}

// The open page turns as the language changes: in Arabic the back at the right and pointing
// right, the data button at the left, the texts Arabic; in English again as it was.
TEST_F(RtkSettingsScreenTest, ArabicMirrorsTheOpenPageAtOnceAndEnglishTurnsItBack) {
  // The same item is followed through both language changes, so the page has to turn in place and
  // not be built again.
  QQuickItem* back = item("kavoHeaderBack");
  ASSERT_NE(back, nullptr);
  // Below 0.5 is the left half of the window, above it the right half.
  EXPECT_LT(test::across(*back), 0.5);
  // Taken before the language changes, as the picture that the Arabic arrow must mirror.
  const QImage englishArrow = test::shownOf(*back);
  const l10n::AppLocalizationDelegate appTexts;
  const kavo::l10n::AppLocalizationsDelegate moduleTexts;
  // The page mixes texts of the application and of the module, so both delegates have to follow
  // the change.
  test::AppLanguage language({&appTexts, &moduleTexts});
  ASSERT_TRUE(language.use("ar"));
  ASSERT_TRUE(turnUntil([&] { return test::across(*back) > 0.5; }));
  EXPECT_LT(test::across(*item("rtkDataButton")), 0.5);
  EXPECT_NE(text("kavoHeaderTitle"), "RTK Settings");
  screenshot("page-ar");
  // Moving the button is not enough: the arrow itself must be flipped to point the other way.
  EXPECT_TRUE(test::isMirrorImage(test::shownOf(*back), englishArrow));

  ASSERT_TRUE(language.use("en"));
  EXPECT_TRUE(turnUntil([&] { return test::across(*back) < 0.5; }));
  EXPECT_GT(test::across(*item("rtkDataButton")), 0.5);
  EXPECT_EQ(text("kavoHeaderTitle"), "RTK Settings");
}

TEST_F(RtkSettingsScreenTest, ARefusedAccountShowsSettingErrorAndStoresNothing) {
  // Refuses the second request alone. The scanner accepts the server first, so this is a save that
  // fails halfway.
  quillon.script().add("/rtk/set_ntrip_mes",
                       ScriptedReply::withEnvelope({{"code", 1}, {"message", "refused"}}));
  fillForm("rover", "secret-pw");
  ASSERT_TRUE(turnUntil([&] { return item("rtkSaveButton")->property("enabled").toBool(); }));
  ASSERT_TRUE(tap("rtkSaveButton"));
  ASSERT_TRUE(turnUntil([&] { return toast() == "Setting error"; }));
  // An unwanted write would come after the toast, so it gets time to show before the store is
  // read.
  turn(200ms);
  auto account = test::await(cors->getAccount("127.0.0.1"));
  ASSERT_TRUE(account);
  EXPECT_EQ(*account, std::nullopt);
}

TEST_F(RtkSettingsScreenTest, ADisconnectedScannerSaysNoDeviceAndGetsNothing) {
  fillForm("rover", "secret-pw");
  // Disconnected after the form is filled, so the refusal can come from the connection alone. The
  // button stays enabled, as it depends on the form and not on the scanner.
  device->setConnectState(SlamConnectErrorState::disconnected);
  ASSERT_TRUE(turnUntil([&] { return item("rtkSaveButton")->property("enabled").toBool(); }));
  ASSERT_TRUE(tap("rtkSaveButton"));
  ASSERT_TRUE(turnUntil([&] { return toast() == "No Device"; }));
  EXPECT_TRUE(quillon.requestsTo("/rtk/set_ntrip_server").empty());
}

TEST_F(RtkSettingsScreenTest, WhileAFetchRunsRefreshIsDisabledAndTheRowStillOpensThePicker) {
  fillForm("rover", "pw");
  // Switched to silence after the form is filled, because the picker needed a real table for its
  // rows.
  caster.setAnswer({}, TestCaster::Mode::silent);
  const auto asked = caster.requests().size();
  ASSERT_TRUE(tap("rtkRefreshButton"));
  // Once the caster has the request the fetch is surely running, and the checks on the disabled
  // button mean something.
  ASSERT_TRUE(turnUntil([&] { return caster.requests().size() > asked; }));
  ASSERT_TRUE(turnUntil([&] { return item("rtkRefreshProgress") != nullptr; }));
  EXPECT_FALSE(item("rtkRefreshButton")->property("enabled").toBool());
  ASSERT_TRUE(tap("rtkMountPointRow"));
  ASSERT_TRUE(turnUntil([&] { return text("kavoDialogTitle") == "Mount Point"; }));
  // Confirming untouched reports the row chosen when it opened.
  ASSERT_TRUE(tap("kavoDialogConfirm"));
  EXPECT_EQ(text("rtkMountPointRow", "value"), "MP2");
  // The caster never answers: the fetch ends on its time-out, silently, rows kept.
  timers.advance(10001ms);
  // The button comes back when the fetch ends, so it marks the moment from which the remaining
  // checks hold.
  ASSERT_TRUE(turnUntil([&] { return item("rtkRefreshButton")->property("enabled").toBool(); }));
  EXPECT_EQ(item("rtkRefreshProgress"), nullptr);
  EXPECT_EQ(text("rtkMountPointRow", "value"), "MP2");
  // The controller does raise a time-out notice in this case; the page shows no toast for it.
  EXPECT_EQ(toast(), "");
}

TEST_F(RtkSettingsScreenTest, ChoosingAServerFillsItsAccountAndCustomOpensTheAddPage) {
  ASSERT_TRUE(test::await(cors->setServer("127.0.0.2", "Second", 2102)));
  ASSERT_TRUE(test::await(cors->saveAccount("127.0.0.2", "second-user", "second-pw")));
  // The form object is taken from the page so that a choice can be made directly, without tapping
  // through the selector.
  QObject* form = item("rtkSettingsPage")->property("form").value<QObject*>();
  ASSERT_NE(form, nullptr);
  // Three entries are the two stored servers and Custom, which stands first. The page has picked
  // up the server that was added while it was open.
  ASSERT_TRUE(turnUntil([&] { return form->property("serverItems").toList().size() == 3; }));
  EXPECT_EQ(form->property("serverItems").toList()[0].toMap().value("text").toString(), "Custom");
  // The index counts the stored servers without the Custom entry: 0 is Loopback, 1 is Second, and
  // -1 further down stands for Custom.
  ASSERT_TRUE(QMetaObject::invokeMethod(form, "chooseServer", Q_ARG(int, 1)));
  ASSERT_TRUE(turnUntil([&] { return text("rtkUsernameField") == "second-user"; }));
  EXPECT_EQ(text("rtkPasswordField"), "second-pw");
  EXPECT_EQ(text("rtkAddressRow", "value"), "127.0.0.2:2102");
  EXPECT_EQ(text("rtkServerRow", "valueText"), "Second");

  // The spy has to exist before the call, as it records only signals sent after its creation.
  QSignalSpy pushes(&navigator, &Navigator::pushed);
  ASSERT_TRUE(QMetaObject::invokeMethod(form, "chooseServer", Q_ARG(int, -1)));
  ASSERT_EQ(pushes.size(), 1);
  EXPECT_TRUE(
      pushes[0][0].toUrl().toString().endsWith("kavo/ui/settings/cors/CorsServerAddPage.qml"))
      << pushes[0][0].toUrl().toString().toStdString();
  // The choice stays the current server.
  EXPECT_EQ(form->property("currentServerName").toString(), "Second");
}

TEST_F(RtkSettingsScreenTest, TheDataIconOpensTheDataPageOfTheSameScanner) {
  QSignalSpy pushes(&navigator, &Navigator::pushed);
  ASSERT_TRUE(tap("rtkDataButton"));
  ASSERT_EQ(pushes.size(), 1);
  // The first argument of the signal is the address of the page, the second the map of its
  // properties.
  EXPECT_EQ(pushes[0][0].toUrl(), SlamRtkDataPages::pageUrl());
  // Compared by pointer: the data page must get this very controller and not another one for the
  // same scanner.
  EXPECT_EQ(pushes[0][1].toMap().value("device").value<QObject*>(), device.get());
}

TEST_F(RtkSettingsScreenTest, TheRouteTakesAScannerAndKeepsItAsTheSettingsDevice) {
  RtkSettingsPages::registerRoute();
  // A navigator of its own, so the pushes by route name leave the page under test where it is.
  Navigator shell;
  QObject notAScanner;
  // An object that is not a scanner is turned away at three places: the route pushes nothing, the
  // access gives no value and the page gets no form.
  EXPECT_FALSE(shell.pushNamed("/settings/rtk", QVariant::fromValue<QObject*>(&notAScanner)));
  EXPECT_FALSE(slamScannerAccess(&notAScanner).has_value());
  EXPECT_EQ(pages.form(&notAScanner, &notAScanner), nullptr);
  EXPECT_TRUE(shell.pushNamed("/settings/rtk", QVariant::fromValue<QObject*>(device.get())));
  // After the accepted push the device can be asked for without the page, and it is the one that
  // was handed to the route.
  EXPECT_EQ(settingsDevice(), device.get());
}

}  // namespace
}  // namespace veyrun
