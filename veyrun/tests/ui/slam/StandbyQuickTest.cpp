// The stand-by page, "/capture", the status items with the landscape header and the floating
// pill on their real QML files, offscreen, composed by WorkScreens::compose as the app does,
// with the scanner emulator behind them, Apache's WebDAV for the pictures, the shell's dialog
// and toast layers, and real taps and drags. Screenshots go to test-artifacts/work-standby-*.png.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "BuildPath.h"
#include "common/webdav/ApacheDav.h"
#include "generated/l10n/MessageSeam.h"
#include "kavo/rtk/core/Command.h"
#include "kavo/ui/coord/GpsStateExt.h"
#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "slam/controllers/DeviceConnectChecks.h"
#include "slam/controllers/ServiceToastLayer.h"
#include "slam/controllers/SlamRepositoryClock.h"
#include "slam/src/rtk/RtkModule.h"
#include "support/ReadingDirection.h"
#include "ui/capture/CaptureController.h"
#include "ui/slam/SlamStatusBarController.h"
#include "ui/slam/WorkScreenFixture.h"
#include "ui/slam/WorkScreens.h"
#include "ui/status/RemainPhotoCountCubit.h"
#include "ui/status/SlamFloatingStatus.h"
#include "widgets/ControlTexts.h"
#include "widgets/UiDimens.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/dialog/QmlDialogLayer.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

// Reads a constant time of zero, and its sleep completes without suspending, so the storage and
// connection checks built on it run straight on with no real delay.
struct StandbyNoWaitClock : SlamRepositoryClock {
  std::chrono::microseconds now() const override { return {}; }
  QCoro::Task<> sleep(std::chrono::milliseconds) override { co_return; }
};

// The GGA sentence of an RTK-fixed solution with 12 satellites, as the scanner relays it.
QString standbyFixedGga() {
  // In a GGA sentence the sixth field is the fix quality and the seventh the satellite count: here
  // "4" means an RTK-fixed solution and "12" the satellites. The status test relies on both,
  // expecting "Fixed" and "12" on screen.
  return kavo::toRtkCmd(kavo::Command{.name = QStringLiteral("$GPGGA"),
                                      .body = kavo::fieldsOf(
                                          {"065638.00", "2233.16980787", "N", "11354.15179804", "E",
                                           "4", "12", "1.1", "22.6301", "M", "-3.8591", "M", ""})},
                        false);
}

// Encodes a one-colour picture in memory. The bytes have to be a real JPEG, because the capture
// page decodes what the WebDAV server hands it and shows a failure item otherwise.
QByteArray standbyJpeg(QColor color) {
  QImage image(320, 240, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 85);
  return bytes;
}

// Puts the composed screens, the dialog and toast layers and the pill into one window over the
// emulator of the base fixture. A test usually calls openStandby for a model, acts through taps on
// items found by object name, and then checks both the QML items and the requests that the
// emulator or Apache recorded. A fatal failure in SetUp keeps the test body from running.
class StandbyQuickTest : public test::WorkScreenFixture {
 protected:
  void SetUp() override {
    WorkScreenFixture::SetUp();
    ASSERT_TRUE(dav.isRunning()) << dav.errorLog().toStdString();
    l10n::installMessageSeam({}, {});
    // Route registrations are static and outlast a test, so they are cleared before this test's
    // own are made. "/" has to be registered before it is pushed, and it is the page under
    // everything opened later.
    Routes::clearRegistrations();
    Routes::registerPage(QStringLiteral("/"), {QUrl(QStringLiteral("qrc:/root.qml")), {}});
    ASSERT_TRUE(navigator.pushNamed(QStringLiteral("/")));
    queue.attachLayer(layer);
    // Apache and its document root are shared between tests, so the picture folder is emptied and
    // made anew; a picture left by an earlier test would otherwise still be served.
    QDir(dav.documentRoot() + "/snap").removeRecursively();
    QDir().mkpath(dav.documentRoot() + "/snap");
    webDav.port = dav.port();
    webDav.dav.allowRequest = [](const QUrl& url) { return QHostAddress(url.host()).isLoopback(); };
    // No device exists yet at this point, so the checks get a function that looks the device up
    // when it is needed and not the pointer of this moment.
    checks = std::make_unique<DeviceConnectChecks>(DeviceConnectChecksDeps{
        .currentDevice = [this] { return device; },
        .clock = clock,
        .toasts = toastLayer,
        .dialogs = queue,
    });
    auto* context = view.rootContext();
    // Composed before setSource loads the window, because QML bindings run during loading and need
    // the context they refer to by then. The fixture keeps the address of the returned reference
    // and does not own it.
    screens = &WorkScreens::compose(
        navigator, *context,
        StandbyPageServices{
            .controllers = registry,
            .timers = timers,
            .toasts = toastLayer,
            .dialogs = slamQueue,
            .holdBusy = [this](const QObject& owner) { return toastService.holdBusy(owner); },
            .checkSdCard =
                [this](std::shared_ptr<SlamDevice> scanner, StandByDeps::OnOk ok,
                       StandByDeps::OnError error) {
                  checks->checkSdCard(std::move(scanner), std::move(ok), std::move(error));
                },
            .startJob = [this](SlamDevice&) { ++workPageStarts; },
            .webDav = webDav,
            .cacheFolder = [this] { return folders.get().cache; },
        },
        [this](SlamDevice*) { return device; }, &kavo::GpsStateExt::displayName);
    provideAll(*context->engine(), navigator, layer, toastService, dimens, texts);
    // The root item follows the view's size, which is what lets resize() lay the QML out anew.
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl::fromLocalFile(
        QDir(QString::fromUtf8(VEYRUN_STANDBY_TEST_QML_DIR)).filePath("StandbyWindow.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    // The pill test computes its expected positions from this size, for example 768 * 0.8 for the
    // resting height, so a change here has to be carried over there.
    resize(1024, 768);
    view.show();
    // Mouse events and window grabs need an exposed window; showing it only asks for that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
  void TearDown() override {
    // The pages go before the states they show.
    QMetaObject::invokeMethod(view.rootObject(), "clearPages");
    // deleteLater takes effect only when its event is handled, and no event loop runs here.
    // Sending those events by hand removes the page items before the state behind them is closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Null when the test never opened the page or has already closed the state itself, so no state
    // is closed twice.
    if (state) screens->closeStandby(state);
    // Built over the base fixture's page, so it has to go before the base tears that down.
    statusBar.reset();
    queue.detachLayer();
    registry.clear();
    WorkScreenFixture::TearDown();
  }

  void resize(int width, int height) {
    // The window and the dimens are changed together. With only the first, sizes written as
    // multiples of dimens.w() would still be worked out for the old window.
    view.resize(width, height);
    dimens.setWindowSize(width, height);
  }
  // The stand-by page of a connected scanner of the model, settled after its clock sync.
  void openStandby(const test::WorkModel& model) {
    useModel(model);
    // A failed ASSERT leaves only the function it stands in, so after each helper the failure is
    // looked up here; going on would use a device or connection that was not set up. Callers do
    // the same after openStandby.
    if (HasFatalFailure()) return;
    connect();
    if (HasFatalFailure()) return;
    // Scripted before the page is opened, so that what the page asks for from then on gets the
    // changed camera answer.
    camerasOn();
    if (HasFatalFailure()) return;
    state = screens->openStandby(device.get());
    ASSERT_NE(state, nullptr);
    // Set before showStandby is invoked, so the page finds its state as soon as it appears.
    view.rootObject()->setProperty("standbyState", QVariant::fromValue(state));
    QMetaObject::invokeMethod(view.rootObject(), "showStandby");
    ASSERT_TRUE(test::waitUntil([&] { return visible("standbyStartWork"); }, test::longWait));
    // A visible button is not yet an idle page: the busy toast has to go too, so that a test's
    // first tap does not meet an operation still running.
    ASSERT_TRUE(test::waitUntil([&] { return !toastService.busy(); }, test::longWait));
  }
  // Takes the emulator's own camera answer, switches both camera states to 1 and scripts the
  // result back. All other fields stay as the emulator gives them, so they need no copy here. A
  // pellar is left as it is.
  void camerasOn() {
    if (device->deviceType() == SlamDeviceType::pellar) return;
    // Declared before the reply, which is its child: the reply then goes first. In the other order
    // the manager would delete it and the unique_ptr would delete it again.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(
        QNetworkRequest(QUrl(scanner->origin() + QStringLiteral("/sorvik/get_camera_info")))));
    ASSERT_TRUE(test::waitUntil([&] { return reply->isFinished(); }));
    QJsonObject envelope = QJsonDocument::fromJson(reply->readAll()).object();
    QJsonObject camera = envelope.value("data").toObject();
    camera.insert("optCamState", 1);
    camera.insert("corCamState", 1);
    // toObject returned a copy, so the edited camera object has to be put back or the envelope
    // would keep the old states.
    envelope.insert("data", camera);
    scriptEnvelope(QStringLiteral("/sorvik/get_camera_info"), envelope);
  }
  // Searches the QObject tree, hidden items included, and gives null when nothing has the name.
  // Delegates of a view are not found this way; items() finds those.
  [[nodiscard]] QQuickItem* item(const QString& name) const {
    return view.rootObject()->findChild<QQuickItem*>(name);
  }
  // The visible items of the name in the item tree (a view's delegates are no QObject
  // children of it).
  [[nodiscard]] std::vector<QQuickItem*> items(const QString& name) const {
    std::vector<QQuickItem*> found;
    std::vector<QQuickItem*> open{view.rootObject()};
    // Walks childItems with a stack of its own. A hidden item is left out of the result but its
    // children are still looked at; isVisible is already false for an item under a hidden parent.
    while (!open.empty()) {
      QQuickItem* next = open.back();
      open.pop_back();
      if (next->objectName() == name && next->isVisible()) found.push_back(next);
      for (QQuickItem* child : next->childItems()) open.push_back(child);
    }
    return found;
  }
  // The one shown item of the name: a replaced pill may linger until its deletion runs.
  [[nodiscard]] QQuickItem* shown(const QString& name) const {
    const auto found = items(name);
    return found.empty() ? nullptr : found.back();
  }
  // False for a missing item as well as a hidden one, so a wait for !visible(name) also ends when
  // the page is destroyed.
  [[nodiscard]] bool visible(const QString& name) const {
    auto* found = item(name);
    return found && found->isVisible();
  }
  // An empty string for a missing item, so a comparison with the expected text fails cleanly
  // instead of reading through null.
  [[nodiscard]] QString text(const QString& name) const {
    auto* found = item(name);
    return found ? found->property("text").toString() : QString();
  }
  void tap(const QString& name) {
    QQuickItem* button = item(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    ASSERT_TRUE(button->isVisible()) << name.toStdString();
    // QTest clicks at a point of the window, so the item's own middle is mapped to the scene
    // first. The click goes through normal delivery: something lying over the button would receive
    // it instead.
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
  }
  void screenshot(const QString& name) {
    const QString folder = QString::fromUtf8(VEYRUN_TEST_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    // The pictures load asynchronously; give them a moment.
    test::waitUntil([] { return false; }, 300ms);
    // EXPECT and not ASSERT: an image that cannot be saved is reported, and the rest of the test
    // still runs.
    EXPECT_TRUE(view.grabWindow().save(QDir(folder).filePath("work-standby-" + name + ".png")));
  }
  // Writes straight into Apache's document root. The remote path is simply appended, so it has to
  // start with a slash, and its folder must exist; SetUp makes "/snap". The file is closed when
  // the function returns, so the server then sees all of it.
  void serve(const QString& remote, const QByteArray& bytes) {
    QFile file(dav.documentRoot() + remote);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // Null while no capture controller is registered, and also if the entry is of another type.
  [[nodiscard]] CaptureController* shot() const {
    return qobject_cast<CaptureController*>(
        registry.find(QString::fromLatin1(CaptureController::registryName)));
  }

  // One server for several tests, so its access log holds their requests too; a test that counts
  // requests has to mark where its own begin.
  test::ApacheDav& dav = test::ApacheDav::shared();
  WebDavSettings webDav;
  StandbyNoWaitClock clock;
  ControllerRegistry registry;
  Navigator navigator;
  // The adapters slamQueue and toastLayer hold on to the objects named in their initializers, so
  // queue and toastService must stay declared before them.
  OvDialog queue{timers};
  OvDialogSlamDialogs slamQueue{queue};
  QmlDialogLayer layer;
  ToastService toastService{timers};
  ServiceToastLayer toastLayer{toastService};
  UiDimens dimens;
  ControlTexts texts;
  std::unique_ptr<DeviceConnectChecks> checks;
  WorkScreens* screens = nullptr;
  // Set by openStandby. A test that closes the page itself has to null it, since TearDown closes
  // whatever is still here.
  QObject* state = nullptr;
  std::unique_ptr<SlamStatusBarController> statusBar;
  // Raised by the startJob hook instead of opening a work page, so a test can tell whether the
  // stand-by page called it.
  int workPageStarts = 0;
  // Declared last and therefore destroyed first, while the objects its QML refers to are still
  // alive.
  QQuickView view;
};

TEST_F(StandbyQuickTest, theTestShotButtonLeadsToTheCapturePageWithTheSorviksTwoPictures) {
  // Different colours make the two cameras' pictures easy to tell apart in the screenshots.
  serve("/snap/corcam.jpg", standbyJpeg(QColor(0xE0, 0x40, 0x30)));
  serve("/snap/optcam.jpg", standbyJpeg(QColor(0x30, 0x80, 0xE0)));
  // Remembers the length of the shared log, so that mid(logMark) below yields only the lines this
  // test caused.
  const auto logMark = dav.accessLog().size();
  openStandby(test::sorvikModel);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_DOUBLE_EQ(item("standbyBackground")->opacity(), 1.0);
  EXPECT_TRUE(item("standbyBackground")
                  ->property("source")
                  .toString()
                  .endsWith("images/connected_bg_iPad_sorvik.png"));
  screenshot("tablet");

  tap("captureShotButton");
  // The spinner and the disabled button last only as long as the shot, so they are checked before
  // driveUntil carries it on to the capture page.
  ASSERT_TRUE(test::waitUntil([&] { return visible("captureShotSpinner"); }));
  EXPECT_FALSE(item("captureShotButton")->isEnabled()) << "no taps while a shot runs";
  ASSERT_TRUE(driveUntil([&] { return visible("capturePage"); })) << "\"/capture\" never opened";
  // One visible picture is enough here, as the carousel need not show both together. That there
  // are two is checked on the controller's sources and on the access log.
  ASSERT_TRUE(test::waitUntil([&] { return items("captureSlidePicture").size() >= 1; }))
      << view.rootObject()->findChildren<QQuickItem*>("captureSlide").size()
      << " slides, placeholder " << visible("capturePlaceholder") << " carousel "
      << visible("captureCarousel");
  EXPECT_EQ(shot()->slideSources().size(), 2);
  EXPECT_TRUE(shot()->slideSources()[0].endsWith("/snap/corcam.jpg")) << "colour first";
  EXPECT_TRUE(items("captureSlideFailed").empty());
  // Both at once, so in either order.
  QStringList gets = dav.accessLog().mid(logMark).filter("GET ");
  gets.sort();
  // Comparing the whole list also catches a picture fetched twice, a third download or an answer
  // other than 200.
  EXPECT_EQ(gets, (QStringList{"GET /snap/corcam.jpg 200", "GET /snap/optcam.jpg 200"}));
  EXPECT_EQ(scanner->requestsTo("/slam/capture").front().queryValue("camera"), "all");
  screenshot("capture");
  // In Arabic the back stands at the right, pointing right, at once; English turns it back.
  {
    QQuickItem* back = item("captureBack");
    ASSERT_NE(back, nullptr);
    EXPECT_LT(test::across(*back), 0.5);
    // Taken before the language changes, as the reference that the Arabic arrow has to mirror.
    const QImage englishArrow = test::shownOf(*back);
    test::AppLanguage language;
    ASSERT_TRUE(language.use("ar"));
    EXPECT_TRUE(test::waitUntil([&] { return test::across(*back) > 0.5; }));
    EXPECT_TRUE(test::isMirrorImage(test::shownOf(*back), englishArrow));
    screenshot("capture-ar");
    ASSERT_TRUE(language.use("en"));
    EXPECT_TRUE(test::waitUntil([&] { return test::across(*back) < 0.5; }));
  }

  // The scanner started working elsewhere: the stand-by page goes, and "/capture" with it.
  view.rootObject()->setProperty("standbyState", QVariant::fromValue<QObject*>(nullptr));
  // The QML has let go of the state by now. Nulling the member hands the closing over to this
  // test, so TearDown does not close it a second time.
  QObject* closing = std::exchange(state, nullptr);
  screens->closeStandby(closing);
  ASSERT_TRUE(test::waitUntil([&] { return !visible("capturePage"); }));
  EXPECT_EQ(registry.find(QString::fromLatin1(CaptureController::registryName)), nullptr);
}

TEST_F(StandbyQuickTest, startWorkOnAPellarWithWaitingPhotosAsksFirstThenCancelAndConfirm) {
  openStandby(test::pellarModel);
  ASSERT_FALSE(HasFatalFailure());
  // Three photos left on the scanner are what bring up the question before the start.
  scriptEnvelope("/slam/get_remain_photo_count", ok(3));
  tap("standbyStartWork");
  ASSERT_TRUE(test::waitUntil([&] { return layer.showing(); }));
  EXPECT_EQ(text("dialogTitle"), "Start work");
  EXPECT_EQ(text("dialogContent"), "There are photos to save, continue to start work?");
  EXPECT_EQ(text("dialogCancel"), "Cancel");
  EXPECT_EQ(text("dialogConfirm"), "Confirm");
  screenshot("photos-dialog");
  tap("dialogCancel");
  ASSERT_TRUE(test::waitUntil([&] { return !layer.showing(); }));
  // An absent request cannot be waited for, so a fixed time is given in which a wrongly sent one
  // would arrive and be counted.
  test::waitUntil([] { return false; }, 200ms);
  EXPECT_EQ(requestsTo("/slam/start_work"), 0);

  // These timers move only when advanced; real waiting does not bring them on.
  timers.advance(100ms);
  tap("standbyStartWork");
  ASSERT_TRUE(test::waitUntil([&] { return layer.showing(); }));
  // Counted while the dialog is open, because opening the page may already have read the card.
  // Confirming must leave this number unchanged.
  const int sdReads = requestsTo("/slam/get_sd_card_status");
  tap("dialogConfirm");
  ASSERT_TRUE(test::waitUntil([&] { return requestsTo("/slam/start_work") == 1; }));
  ASSERT_TRUE(test::waitUntil([&] { return toastService.toastText() == "Succeed!"; }));
  EXPECT_EQ(requestsTo("/slam/get_sd_card_status"), sdReads) << "no storage check first";
  EXPECT_FALSE(toastService.busy());
  // start_work was sent and succeeded, yet the startJob hook was not called.
  EXPECT_EQ(workPageStarts, 0);
}

TEST_F(StandbyQuickTest, pullingTheLinkDimsThePictureAndTakesTheButtons) {
  // Done before the page opens, so it is laid out for the phone from the start and the button
  // width follows the phone's unit.
  resize(390, 844);
  openStandby(test::quillonModel);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(item("standbyBackground")
                  ->property("source")
                  .toString()
                  .endsWith("images/connected_bg_quillon.png"));
  EXPECT_DOUBLE_EQ(item("captureShotButton")->width(), 120 * dimens.w());
  screenshot("phone");

  scanner->stop();
  // Setting the state by hand spares the test the wait until failing requests are noticed.
  device->setConnectState(SlamConnectErrorState::disconnected);
  ASSERT_TRUE(test::waitUntil([&] { return !visible("standbyStartWork"); }));
  EXPECT_FALSE(visible("captureShotButton"));
  EXPECT_DOUBLE_EQ(item("standbyBackground")->opacity(), 0.35);
  screenshot("disconnected");
}

TEST_F(StandbyQuickTest, thePillIsDraggedAndSnapsToTheNearerSide) {
  auto& pill = screens->floating();
  // Sent before the pill exists: a pill shown later still has to display the 7.
  screens->remainPhotos().emitCount(7);
  pill.show();
  // The second call must not add another pill, which the count of exactly one below checks.
  pill.show();
  ASSERT_TRUE(test::waitUntil([&] { return items("slamFloatingStatusPill").size() == 1; }));
  ASSERT_NE(shown("slamFloatingStatusCount"), nullptr);
  EXPECT_EQ(shown("slamFloatingStatusCount")->property("text").toString(), "7");
  QQuickItem* resting = shown("slamFloatingStatus");
  ASSERT_NE(resting, nullptr);
  const double unit = dimens.w();
  // offsetX is the distance from the side that isLeft names, here the right one, and not an x
  // coordinate.
  EXPECT_FALSE(pill.isLeft());
  EXPECT_DOUBLE_EQ(pill.offsetX(), 10 * unit);
  // 768 * 0.8 is 614.4, to which 55 units are added.
  EXPECT_DOUBLE_EQ(pill.offsetY(), 768 * 0.8 + 55 * unit);
  screenshot("pill");

  const double w = resting->width();
  const double h = resting->height();
  // Drags the pill by its middle so that its top-left corner ends at (x, y).
  const auto dragTo = [&](double x, double y) {
    // Looked up again for each drag, since the item may have been replaced since the last one.
    QQuickItem* from = shown("slamFloatingStatus");
    const QPointF start = from->mapToScene(QPointF(w / 2, h / 2));
    // Rounded to whole pixels, as mouse events are; hence the tolerance of 1.5 for the free drop
    // below.
    const QPoint end = QPointF(x + w / 2, y + h / 2).toPoint();
    QTest::mousePress(&view, Qt::LeftButton, {}, start.toPoint());
    // Ten small moves instead of one jump, so the drag is recognised and the pill follows the
    // pointer.
    for (int step = 1; step <= 10; ++step) {
      const QPointF at = start + (QPointF(end) - start) * (step / 10.0);
      QTest::mouseMove(&view, at.toPoint(), 10);
    }
    QTest::mouseRelease(&view, Qt::LeftButton, {}, end, 10);
    test::waitUntil([] { return false; }, 50ms);
  };
  const double margin = 10 * unit;
  // The greatest y for the pill's top edge: 712 minus its own height, which leaves 56 pixels free
  // below it.
  const double lowest = 768 - 56 - h;

  // A drop well inside the limits decides only the side; both offsets stay where the pointer left
  // them.
  dragTo(200, 300);
  EXPECT_TRUE(pill.isLeft());
  EXPECT_NEAR(pill.offsetX(), 200, 1.5);
  EXPECT_NEAR(pill.offsetY(), 300, 1.5);

  // Leaves the pill about half outside on the left, so x is put back to the margin; y = 20 is
  // raised to exactly 56.
  dragTo(-w / 2 + 5, 20);
  EXPECT_TRUE(pill.isLeft());
  EXPECT_DOUBLE_EQ(pill.offsetX(), margin) << "partly beyond the left edge";
  EXPECT_DOUBLE_EQ(pill.offsetY(), 56) << "top above 56";

  // Half outside on the right, so the offset is the margin counted from that side. 760 lies below
  // the limit, and the pill then rests one margin above it, not on it.
  dragTo(1024 - w / 2, 760);
  EXPECT_FALSE(pill.isLeft());
  EXPECT_DOUBLE_EQ(pill.offsetX(), margin) << "partly beyond the right edge";
  EXPECT_DOUBLE_EQ(pill.offsetY(), lowest - margin) << "below the lower limit";
  const QPointF rest = shown("slamFloatingStatus")->mapToScene(QPointF(0, 0));
  // Checks the item on screen and not just the controller: an offset from the right has to come
  // out as x = 1024 - margin - w.
  EXPECT_NEAR(rest.x(), 1024 - margin - w, 0.5);
  screenshot("pill-dropped");

  pill.remove();
  // One remove() is enough although show() was called twice.
  ASSERT_TRUE(test::waitUntil([&] { return items("slamFloatingStatusPill").empty(); }));
}

TEST_F(StandbyQuickTest, statusColumnAndLandscapeHeaderOfAWorkingQuillon) {
  useModel(test::quillonModel);
  ASSERT_FALSE(HasFatalFailure());
  connect();
  ASSERT_FALSE(HasFatalFailure());
  RtkModule rtk([] { return QDateTime::currentDateTimeUtc(); });
  // The fix is fed in before the page is opened with this module.
  rtk.addRtkData(standbyFixedGga());
  openPage(&rtk);
  static_cast<void>(test::await(device->startWork()));
  // The result of the start is dropped; what counts is that the status read after it succeeds and
  // the page then reports that it is working.
  ASSERT_TRUE(test::await(device->getWorkStatus()));
  timers.advance(1s);
  ASSERT_TRUE(test::waitUntil([&] { return page->isWorking(); }));
  // 3723 s are 1 h (3600), 2 min (120) and 3 s, shown as 01:02:03.
  page->onWorkTimeUpdate(3723);
  page->setDeviceTemperature(66);
  page->setBatteryPercent(79);
  int infos = 0;
  statusBar = std::make_unique<SlamStatusBarController>(
      *page, SlamStatusBarDeps{.fixName = &kavo::GpsStateExt::displayName,
                               .deviceInfo = [&infos] { ++infos; }});
  view.rootObject()->setProperty("statusBar", QVariant::fromValue<QObject*>(statusBar.get()));
  QMetaObject::invokeMethod(view.rootObject(), "showStatus");
  ASSERT_TRUE(test::waitUntil([&] { return visible("slamLandscapeHeader"); }));
  // Uses items() because the same name may occur in the column and in the header; the first
  // visible one is checked.
  const auto states = items("workStateText");
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front()->property("text").toString(), "Working");
  EXPECT_EQ(items("workTimeText").front()->property("text").toString(), "01:02:03");
  EXPECT_EQ(items("temperatureText").front()->property("text").toString(),
            QString::fromUtf8("66℃"));
  EXPECT_EQ(items("rtkSatellites").front()->property("text").toString(), "12");
  EXPECT_EQ(items("rtkFixName").front()->property("text").toString(), "Fixed");
  EXPECT_EQ(items("percentBatteryText").front()->property("text").toString(), "79");
  tap("landscapeHeaderInfo");
  EXPECT_EQ(infos, 1);
  screenshot("status");
}

}  // namespace
}  // namespace veyrun
