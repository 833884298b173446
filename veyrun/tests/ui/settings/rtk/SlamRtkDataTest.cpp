// The RTK data page: its controller over a relay of scanner text, and the page on its QML,
// offscreen, with a screenshot in test-artifacts.
#include <QDir>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "RtkDatagramService.h"
#include "ScannerEmulator.h"
#include "route/Navigator.h"
#include "slam/controllers/ControllerFixture.h"
#include "slam/src/rtk/RtkManager.h"
#include "slam/src/rtk/SlamRtkDevice.h"
#include "support/ManualTimerSource.h"
#include "support/QuickWaits.h"
#include "support/TestTimeout.h"
#include "ui/settings/rtk/SlamRtkDataComposition.h"
#include "ui/settings/rtk/SlamRtkDataController.h"
#include "ui/settings/rtk/SlamRtkDataPages.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

// Stands for a scanner's RTK module: it relays text.
class TextRelay : public QObject {
  Q_OBJECT
 signals:
  void data(const QString& text);
};

// The returned function holds the relay by reference, so the relay must outlive the controllers it
// is given to. Naming the controller as receiver lets Qt drop the connection when the controller
// is destroyed, and the returned handle allows ending it sooner.
SlamRtkDataController::Subscribe subscriptionTo(TextRelay& relay) {
  return [&relay](SlamRtkDataController& controller) {
    return QObject::connect(&relay, &TextRelay::data, &controller,
                            &SlamRtkDataController::addRtkData);
  };
}

// Built in local time on a fixed day, so expected stamps can be written as literals whatever zone
// the test runs in: at(13, 7, 9) reads as 2024-05-01 13:07:09.
QDateTime at(int hour, int minute, int second) {
  return QDateTime(QDate(2024, 5, 1), QTime(hour, minute, second), Qt::LocalTime);
}

TEST(SlamRtkDataControllerTest, anEntryIsTheLocalStampThenTheTextAsRelayed) {
  TextRelay relay;
  SlamRtkDataController controller(subscriptionTo(relay), [] { return at(13, 7, 9); });
  controller.onInit();
  // An inner CRLF and a lone closing CR: the comparison below covers the whole string, so trimming
  // or converting line ends would fail it.
  const QString text = "$GPGGA,1*5C\r\n$GPGSV,2*7A\r";
  emit relay.data(text);
  // The clock's UTC instant is still shown in local time.
  SlamRtkDataController utc(subscriptionTo(relay), [] { return at(13, 7, 9).toUTC(); });
  utc.onInit();
  // Both controllers listen to the same relay, so this text reaches both. The first then holds two
  // entries; the second subscribed after the first text and holds one.
  emit relay.data("x");
  ASSERT_EQ(controller.rtkData().size(), 2);
  EXPECT_EQ(controller.rtkData().first(), "[2024-05-01 13:07:09]\n" + text);
  EXPECT_EQ(utc.rtkData(), QStringList{"[2024-05-01 13:07:09]\nx"});
}

TEST(SlamRtkDataControllerTest, atMost101EntriesAreKeptNewestFirstOnThePage) {
  // Pairs of texts sent and entries kept. 100, 101 and 102 sit around the limit, and 1000 drops an
  // old entry many times over.
  for (const auto& [appended, kept] : {std::pair{1, 1}, std::pair{100, 100}, std::pair{101, 101},
                                       std::pair{102, 101}, std::pair{1000, 101}}) {
    TextRelay relay;
    SlamRtkDataController controller(subscriptionTo(relay), [] { return at(0, 0, 0); });
    controller.onInit();
    int changes = 0;
    QObject::connect(&controller, &SlamRtkDataController::rtkDataChanged, [&] { ++changes; });
    for (int i = 0; i < appended; ++i) emit relay.data(QString::number(i));
    // One change per text, also when adding it pushes an old entry out: 1000 texts give 1000
    // changes.
    EXPECT_EQ(changes, appended);
    const QStringList entries = controller.entries();
    ASSERT_EQ(entries.size(), kept) << appended;
    for (int row = 0; row < kept; ++row) {
      // Row 0 is the newest text. With 102 sent, row 0 expects 101 and row 100 expects 102 - 1 -
      // 100 = 1, so text 0 is the one that was dropped.
      EXPECT_EQ(entries[row], "[2024-05-01 00:00:00]\n" + QString::number(appended - 1 - row))
          << appended << " row " << row;
    }
    // rtkData() runs oldest first and entries() is its reverse, so the last of one is the first of
    // the other.
    EXPECT_EQ(controller.rtkData().last(), entries.first());
  }
}

TEST(SlamRtkDataControllerTest, aScannerWithoutRtkGetsNoSubscriptionAndClosingStopsListening) {
  // An empty Subscribe stands for a scanner without RTK; onInit() has to cope with having nothing
  // to call.
  SlamRtkDataController none({}, [] { return at(0, 0, 0); });
  none.onInit();
  EXPECT_FALSE(none.isSubscribed());
  EXPECT_TRUE(none.entries().isEmpty());

  TextRelay relay;
  auto controller =
      std::make_unique<SlamRtkDataController>(subscriptionTo(relay), [] { return at(0, 0, 0); });
  controller->onInit();
  controller->onInit();
  emit relay.data("a");
  EXPECT_EQ(controller->rtkData().size(), 1) << "a second init subscribed twice";
  controller->onClose();
  EXPECT_FALSE(controller->isSubscribed());
  emit relay.data("b");
  // The size stays at 1 and does not fall to 0: closing stops the flow of text but keeps what was
  // collected.
  EXPECT_EQ(controller->rtkData().size(), 1);
  // Initialised again so that the controller is destroyed without an onClose() before it.
  controller->onInit();
  controller.reset();
  emit relay.data("c");  // no one listens: nothing to reach
}

class SlamRtkDataPageTest : public ::testing::Test {
 protected:
  // The pages are provided to the engine and the initial properties set before setSource(),
  // because the QML is created there and needs both. A failed ASSERT only returns from this
  // method; the test body goes on.
  void show(SlamRtkDataController::Subscribe subscribe) {
    pages = std::make_unique<SlamRtkDataPages>(
        SlamRtkDataPagesDeps{.subscriptionOf =
                                 [subscribe](QObject* device) {
                                   // The test's device gets whatever show() was given, so passing
                                   // {} makes it a scanner without RTK. A null device gets an
                                   // empty subscription in every test.
                                   return device ? subscribe : SlamRtkDataController::Subscribe{};
                                 },
                             .navigator = navigator,
                             .clock = [] { return at(13, 7, 9); }});
    view = std::make_unique<QQuickView>();
    SlamRtkDataPages::provide(*view->engine(), *pages);
    view->setInitialProperties({{"device", QVariant::fromValue<QObject*>(&device)}});
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(900, 640);
    view->setSource(QUrl::fromLocalFile(
        QDir(QString::fromUtf8(VEYRUN_SETTINGS_QML_DIR)).filePath("rtk/SlamRtkDataPage.qml")));
    ASSERT_EQ(view->status(), QQuickView::Ready)
        << view->errors().value(0).toString().toStdString();
    view->show();
    // Grabbing the window and clicking in it need a window that is really exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }
  // Through the item tree: the list's rows have no object parent.
  [[nodiscard]] QQuickItem* item(const QString& name) const {
    return find(view->rootObject(), name);
  }
  [[nodiscard]] static QQuickItem* find(QQuickItem* from, const QString& name) {
    return test::findNamed(from, name);
  }
  // Counts the entries of the list's model, not the row items built so far. Tests therefore wait
  // for the count first and then for the row item they want to read.
  [[nodiscard]] int rows() const { return item("rtkDataList")->property("count").toInt(); }
  // Creates the folder if needed and returns false when the image cannot be saved.
  bool screenshot(const QString& name) {
    const QString folder = QString::fromUtf8(VEYRUN_TEST_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    return view->grabWindow().save(QDir(folder).filePath("settings-rtk-" + name + ".png"));
  }

  // Members are destroyed in reverse order: the view with its page goes first, then the pages, and
  // only then the relay, device and navigator that these refer to.
  Navigator navigator;
  QObject device;
  TextRelay relay;
  std::unique_ptr<SlamRtkDataPages> pages;
  std::unique_ptr<QQuickView> view;
};

TEST_F(SlamRtkDataPageTest, listsTheRelayedTextNewestOnTopAndStopsWhenThePageGoes) {
  show(subscriptionTo(relay));
  emit relay.data(
      "$GPGGA,061530.00,3959.9990,N,11619.9990,E,4,18,0.7,50.1,M,,M,,*4F\r\n"
      "$GPGSV,3,1,12,01,40,083,46*7A");
  emit relay.data("$GPGGA,061533.00,3959.9991,N,11619.9992,E,4,19,0.6,50.2,M,,M,,*48");
  ASSERT_TRUE(test::waitUntil([&] { return rows() == 2; }));
  ASSERT_TRUE(test::waitUntil([&] { return item("rtkDataEntry0") != nullptr; }));
  EXPECT_EQ(item("rtkDataEntry0")->property("text").toString(),
            "[2024-05-01 13:07:09]\n"
            "$GPGGA,061533.00,3959.9991,N,11619.9992,E,4,19,0.6,50.2,M,,M,,*48");
  // The older text has moved to row 1, and the CRLF between its two sentences is still there in
  // the text shown.
  EXPECT_TRUE(item("rtkDataEntry1")->property("text").toString().contains("\r\n$GPGSV"));
  EXPECT_LT(item("rtkDataEntry0")->y(), item("rtkDataEntry1")->y());
  EXPECT_TRUE(screenshot("data"));

  auto* controller = view->rootObject()->property("view").value<QObject*>();
  ASSERT_NE(controller, nullptr);
  // A QPointer turns null when its object is destroyed, so it shows whether the controller went
  // with the page. The raw pointer must not be used after the reset.
  QPointer<QObject> watched(controller);
  view.reset();
  EXPECT_TRUE(watched.isNull());
  // The relay outlives the page, so this text is sent with the page's controller already gone.
  emit relay.data("after");
}

TEST_F(SlamRtkDataPageTest, aBurstOf1000TextsLeavesTheNewest101OnThePage) {
  show(subscriptionTo(relay));
  // Texts 0 to 999 are sent and the newest 101 stay, so row 0 shows 999 and row 100 shows 999 -
  // 100 = 899.
  for (int i = 0; i < 1000; ++i) emit relay.data("$GPGGA," + QString::number(i) + "*00");
  ASSERT_TRUE(test::waitUntil([&] { return rows() == 101; }));
  ASSERT_TRUE(test::waitUntil([&] { return item("rtkDataEntry0") != nullptr; }));
  EXPECT_EQ(item("rtkDataEntry0")->property("text").toString(),
            "[2024-05-01 13:07:09]\n$GPGGA,999*00");
  auto* list = item("rtkDataList");
  // The list builds row items only around its visible part, so row 100 has no item to find until
  // the list is scrolled to its end.
  QMetaObject::invokeMethod(list, "positionViewAtEnd");
  ASSERT_TRUE(test::waitUntil([&] { return item("rtkDataEntry100") != nullptr; }));
  EXPECT_EQ(item("rtkDataEntry100")->property("text").toString(),
            "[2024-05-01 13:07:09]\n$GPGGA,899*00");
}

TEST_F(SlamRtkDataPageTest, aScannerWithoutRtkShowsAnEmptyListThatNeverChanges) {
  show({});
  emit relay.data("$GPGGA,1*5C");
  // There is no condition to wait for when nothing should happen, so the event loop runs for a
  // while to give an unwanted row time to appear.
  QTest::qWait(50);
  EXPECT_EQ(rows(), 0);
}

TEST_F(SlamRtkDataPageTest, openPushesThePageOfTheScannerAndBackPopsIt) {
  // A home page lies underneath, so that canPop() is true while the RTK page is open and false
  // once back has removed it. It is pushed before the signal is connected and so is not recorded.
  navigator.pushPage(PageSpec{QUrl("qrc:/home.qml"), {}});
  show({});
  QVariantMap pushed;
  QObject::connect(&navigator, &Navigator::pushed,
                   [&](const QUrl& page, const QVariantMap& properties) {
                     pushed = properties;
                     pushed["page"] = page;
                   });
  // This pushes a page on the navigator but does not build it in the view. The button clicked
  // below belongs to the page show() built, which shares the same navigator.
  pages->open(&device);
  EXPECT_EQ(pushed.value("page").toUrl(), SlamRtkDataPages::pageUrl());
  EXPECT_EQ(pushed.value("device").value<QObject*>(), &device);
  ASSERT_TRUE(navigator.canPop());
  auto* back = item("rtkDataBack");
  ASSERT_NE(back, nullptr);
  // The click needs window coordinates, so the centre of the button is mapped from the item to the
  // scene.
  QTest::mouseClick(view.get(), Qt::LeftButton, {},
                    back->mapToScene(QPointF(back->width() / 2, back->height() / 2)).toPoint());
  EXPECT_TRUE(test::waitUntil([&] { return !navigator.canPop(); }));
}

// The page as the shell composes it: the real datagram link, a quillon controller connected to
// an emulated scanner on 127.0.0.6 whose datagram port answers "Hello" with receiver text.
class SlamRtkDataLinkTest : public test::ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    // The emulator is started by a member initialiser, where an ASSERT is not possible, so its
    // result is checked here.
    ASSERT_TRUE(quillonStarted) << quillon.errorString().toStdString();
    context.api.port = quillon.port();
    context.rpcPort = quillon.port();
    // Port 0 lets the system pick a free port. The service must therefore be listening before its
    // port is copied into the link settings below.
    ASSERT_TRUE(datagrams.listen(QHostAddress("127.0.0.6"), 0));
    RtkLinkSettings settings;
    settings.bindAddress = QHostAddress::LocalHost;
    settings.targetPort = datagrams.port();
    // Any address outside loopback both fails the test and is refused, so a wrong target shows up
    // as a failure.
    settings.datagramCheck = [](const QHostAddress& address, quint16) {
      EXPECT_TRUE(address.isLoopback()) << address.toString().toStdString();
      return address.isLoopback();
    };
    // The clock reads the fixture's `now` at each call, so tick() can move the link's time and its
    // timers together.
    link = std::make_unique<RtkManager>(timers, settings, [this] { return now; });
    navigator.pushPage(PageSpec{QUrl("qrc:/home.qml"), {}});
    QObject::connect(&navigator, &Navigator::pushed,
                     [this](const QUrl& page, const QVariantMap& properties) {
                       pushedPage = page;
                       pushedProperties = properties;
                     });
  }
  // The record carries just a serial, which is all that tells the quillon and the pellar apart in
  // these tests. The address and the connected state are set directly, without a connection being
  // made.
  std::unique_ptr<SlamDevice> controllerOf(const QString& serial) {
    BaseSlamDevice record;
    record.sn = serial;
    auto device = SlamControllerFactory::createController(record, context);
    device->setIp(QStringLiteral("127.0.0.6"));
    device->setConnectState(SlamConnectErrorState::connected);
    return device;
  }
  // Opens the page the way the debug and settings pages do, and builds what was pushed.
  void openPageOf(SlamDevice& device) {
    view = std::make_unique<QQuickView>();
    SlamRtkDataPages& pages = composeRtkDataPages(navigator, *view->rootContext(), *link);
    pages.open(&device);
    ASSERT_EQ(pushedPage, SlamRtkDataPages::pageUrl());
    // The push handler runs inside open(), so the properties are already recorded here. They must
    // be set before setSource() creates the page.
    view->setInitialProperties(pushedProperties);
    view->resize(900, 640);
    view->setSource(QUrl::fromLocalFile(
        QDir(QString::fromUtf8(VEYRUN_SETTINGS_QML_DIR)).filePath("rtk/SlamRtkDataPage.qml")));
    ASSERT_EQ(view->status(), QQuickView::Ready)
        << view->errors().value(0).toString().toStdString();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }
  [[nodiscard]] QStringList entries() const {
    auto* controller = view->rootObject()->property("view").value<QObject*>();
    return controller ? controller->property("entries").toStringList() : QStringList{};
  }
  // The clock moves before the timers, so that callbacks fired by the advance already read the new
  // time.
  void tick() {
    now = now.addSecs(3);
    timers.advance(std::chrono::seconds(3));
  }

  emulator::ScannerEmulator quillon{{.model = emulator::ScannerModel::quillon,
                                     .serial = QStringLiteral("QUILLON2204006"),
                                     .address = QHostAddress("127.0.0.6")}};
  // Must stay below `quillon`: members are initialised in the order they are declared, and this
  // one starts the emulator.
  bool quillonStarted = quillon.start();
  emulator::RtkDatagramService datagrams;
  test::ManualTimerSource timers;
  QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(8, 0));
  std::unique_ptr<RtkManager> link;
  Navigator navigator;
  QUrl pushedPage;
  QVariantMap pushedProperties;
  std::unique_ptr<QQuickView> view;
};

TEST_F(SlamRtkDataLinkTest, theRelayedCutOfTheCurrentQuillonAppearsStampedOnItsPage) {
  auto device = controllerOf(QStringLiteral("QUILLON2204006"));
  // The reply has text before its first $ and a CRLF at its end. The entry expected below has
  // neither, but keeps the CRLF between the two sentences.
  datagrams.setHelloReplies(
      {"junk$GPGGA,063000.00,3030.0000000,N,11430.0000000,E,5,15,0.7,30.1,M,-10.2,M,,*5C\r\n"
       "$GPGSV,3,1,12,01,40,083,46*7A\r\n"});
  link->switchDevice(SlamRtkDevice::of(*device));
  openPageOf(*device);
  EXPECT_TRUE(entries().isEmpty());

  tick();
  // The timers are manual but the datagrams cross a real socket, so the reply needs real time to
  // arrive after the tick.
  ASSERT_TRUE(test::waitUntil([&] { return entries().size() == 1; }, test::longWait));
  // No clock is handed to composeRtkDataPages(), so the time is not known here. Only the form of
  // the stamp is checked, and it is then cut off to compare the rest exactly.
  const QRegularExpression stamp(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\]\n)");
  const QString entry = entries().first();
  ASSERT_TRUE(stamp.match(entry).hasMatch()) << entry.toStdString();
  EXPECT_EQ(QString(entry).remove(stamp),
            "$GPGGA,063000.00,3030.0000000,N,11430.0000000,E,5,15,0.7,30.1,M,-10.2,M,,*5C\r\n"
            "$GPGSV,3,1,12,01,40,083,46*7A");
  // The same reply arrives again and makes a second entry: equal texts are not merged.
  tick();
  ASSERT_TRUE(test::waitUntil([&] { return entries().size() == 2; }, test::longWait));
}

TEST_F(SlamRtkDataLinkTest, aPellarsPageStaysEmptyWhileItsRepliesArrive) {
  auto device = controllerOf(QStringLiteral("PELLAR220400077"));
  datagrams.setHelloReplies({"$GPGGA,063000.00,3030.0,N,11430.0,E,5,15,0.7,30.1,M,,M,,*5C\r\n"});
  auto quillonController = controllerOf(QStringLiteral("QUILLON2204006"));
  // The link runs from the first quillon on; the pellar is greeted but has no module.
  link->switchDevice(SlamRtkDevice::of(*quillonController));
  link->switchDevice(SlamRtkDevice::of(*device));
  openPageOf(*device);
  tick();
  // Proves that the link did send to the scanner; without this, an empty list could just mean that
  // nothing had been asked.
  ASSERT_TRUE(test::waitUntil([&] { return !datagrams.received().isEmpty(); }, test::longWait));
  // The condition is never true, so this simply runs the event loop for 200 ms and gives the reply
  // time to come in. Its result does not matter.
  test::waitUntil([] { return false; }, 200ms);
  EXPECT_TRUE(entries().isEmpty());
}

}  // namespace
}  // namespace veyrun

#include "SlamRtkDataTest.moc"
