// Test shots against the scanner emulator and Apache's WebDAV on 127.0.0.1: the camera each
// model asks for, the pictures fetched into the cache's "snap" folder, and what a refused
// capture, closed cameras, a missing, damaged or oversized picture leave on the page.
#include "ui/capture/CaptureController.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>

#include "common/webdav/ApacheDav.h"
#include "ui/slam/WorkScreenFixture.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

const QString capturePath = QStringLiteral("/slam/capture");
const QString cameraPath = QStringLiteral("/slam/get_camera_status");

// A small JPEG of one colour, as a camera of the scanner would leave it.
QByteArray captureJpeg(QColor color, int width = 64, int height = 48) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  // The left half turns white, so the colour a test passes fills the right half. The temporary
  // painter ends with this statement and has released the image before it is saved.
  QPainter(&image).fillRect(0, 0, width / 2, height / 2, Qt::white);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 90);
  return bytes;
}

// Joins the emulated scanner of the base fixture with an Apache server shared between the tests. A
// test puts pictures on the server with `serve`, builds the controller with `open`, scripts any
// special answers, then runs `shoot` or moves the manual timers itself. `toasts`, `pagesOpened`
// and the access log show what the shot did.
class CaptureControllerTest : public test::WorkScreenFixture {
 protected:
  void SetUp() override {
    WorkScreenFixture::SetUp();
    ASSERT_TRUE(dav.isRunning()) << dav.errorLog().toStdString();
    // Only this suite's pictures: the root's other folders belong to the fixture.
    QDir(dav.documentRoot() + "/snap").removeRecursively();
    // These pictures lie in the document root itself, so removing the "snap" folder does not reach
    // them. One left by an earlier test would turn an expected 404 into a picture.
    for (int i = 0; i < 3; ++i) {
      QFile::remove(dav.documentRoot() + QStringLiteral("/camera_catch_photo_%1.jpeg").arg(i));
    }
    QDir().mkpath(dav.documentRoot() + "/snap");
    // The server and its log outlive a single test. The mark remembers where this test begins, and
    // `davGets` skips everything before it.
    logMark = dav.accessLog().size();
    webDav.port = dav.port();
    webDav.dav.allowRequest = [](const QUrl& url) { return QHostAddress(url.host()).isLoopback(); };
  }
  // The controller was built on the fixture's device, timers and toasts, so it has to go before
  // the base class takes those down.
  void TearDown() override {
    shot.reset();
    WorkScreenFixture::TearDown();
  }

  // An ASSERT inside a helper leaves that helper alone, hence the check after each step, and
  // callers must check again after `open`. The order matters: `camerasOn` needs the connected
  // device to know its type, and the controller is built on that device.
  void open(const test::WorkModel& model) {
    useModel(model);
    if (HasFatalFailure()) return;
    connect();
    if (HasFatalFailure()) return;
    camerasOn();
    if (HasFatalFailure()) return;
    shot = std::make_unique<CaptureController>(
        *device, CaptureDeps{.timers = timers,
                             .toasts = toasts,
                             .webDav = webDav,
                             .cacheFolder = folders.get().cache,
                             .openCapturePage = [this] { ++pagesOpened; }});
  }
  // A second-generation scanner with both cameras running: its own camera answer with the
  // state bits set.
  void camerasOn() {
    // The pellar model is asked through `cameraPath` instead, as the refused shots below show, so
    // there is nothing to change here.
    if (device->deviceType() == SlamDeviceType::pellar) return;
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(
        QNetworkRequest(QUrl(scanner->origin() + QStringLiteral("/sorvik/get_camera_info")))));
    ASSERT_TRUE(test::waitUntil([&] { return reply->isFinished(); }));
    // Starts from the emulator's own answer and overwrites two fields, so the rest stays as the
    // emulator gives it. `toObject` returns a copy, which is why the changed camera object has to
    // be put back into the envelope.
    QJsonObject envelope = QJsonDocument::fromJson(reply->readAll()).object();
    QJsonObject camera = envelope.value("data").toObject();
    camera.insert("optCamState", 1);
    camera.insert("corCamState", 1);
    envelope.insert("data", camera);
    scriptEnvelope(QStringLiteral("/sorvik/get_camera_info"), envelope);
  }
  // Replaces a file already there, and empty bytes leave a file of length zero. The folder must
  // exist, which `SetUp` sees to for "snap". The file is closed on return, so Apache serves it
  // complete.
  void serve(const QString& remote, const QByteArray& bytes) {
    QFile file(dav.documentRoot() + remote);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << remote.toStdString();
    file.write(bytes);
  }
  // The whole test shot, the manual clock moved on for its waits.
  void shoot() {
    // Loading must be on as soon as the call returns, and the next line checks just that.
    // `driveUntil` then moves the manual clock; without it the wait before the download would not
    // end.
    shot->toCapture();
    ASSERT_TRUE(shot->isLoading());
    ASSERT_TRUE(driveUntil([&] { return !shot->isLoading(); })) << "the test shot never ended";
  }
  // This test's GETs of a path as Apache logged them.
  [[nodiscard]] QStringList davGets(const QString& remote) const {
    // The space after the path keeps a longer path with the same beginning from matching. An entry
    // reads like "GET /snap/optcam.jpg 404".
    return dav.accessLog().mid(logMark).filter(QStringLiteral("GET ") + remote + QLatin1Char(' '));
  }
  // The local copies share one "snap" folder, even those whose remote file lies in the document
  // root.
  [[nodiscard]] QString cached(const QString& name) const {
    return QDir(folders.get().cache).filePath("snap/" + name);
  }

  test::ApacheDav& dav = test::ApacheDav::shared();
  qsizetype logMark = 0;
  WebDavSettings webDav;
  std::unique_ptr<CaptureController> shot;
  int pagesOpened = 0;
};

// `camera` is the value expected in the capture request's query, and `files` are the remote paths
// in the order of the slides.
struct ShotCase {
  test::WorkModel model;
  const char* camera;
  QStringList files;
};

TEST_F(CaptureControllerTest, eachModelAsksItsCameraAndFetchesItsPicturesInSlideOrder) {
  // The models expecting "all" are those for which `cameraFor` names no camera, so a missing
  // choice is still sent, as the word "all".
  const ShotCase cases[] = {
      {test::pellarModel,
       "all",
       {"/camera_catch_photo_0.jpeg", "/camera_catch_photo_1.jpeg", "/camera_catch_photo_2.jpeg"}},
      {test::quillonModel, "color", {"/snap/corcam_1.jpg", "/snap/corcam_2.jpg"}},
      {test::tormundModel, "color", {"/snap/corcam.jpg"}},
      {test::sorvikModel, "all", {"/snap/corcam.jpg", "/snap/optcam.jpg"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.model.name);
    toasts.shown.clear();
    pagesOpened = 0;
    // The hues 0, 60 and 120 give each file other bytes, so two pictures in the wrong order fail
    // the comparison below.
    for (int i = 0; i < row.files.size(); ++i)
      serve(row.files[i], captureJpeg(QColor::fromHsv(60 * i, 200, 200)));
    open(row.model);
    ASSERT_FALSE(HasFatalFailure());
    shoot();
    ASSERT_FALSE(HasFatalFailure());
    const auto captures = scanner->requestsTo(capturePath);
    ASSERT_EQ(captures.size(), 1u)
        << toasts.shown.join('|').toStdString() << " " << scannerPaths().join(' ').toStdString();
    // "(none)" tells a request without the parameter from one that carries an empty value.
    EXPECT_EQ(captures.front().queryValue("camera").value_or("(none)"), row.camera);
    EXPECT_EQ(shot->captureState(), CaptureState::success);
    EXPECT_EQ(pagesOpened, 1);
    EXPECT_TRUE(toasts.shown.isEmpty()) << toasts.shown.join('|').toStdString();
    QStringList expected;
    // Takes the last part of the remote path, so "/camera_catch_photo_0.jpeg" is expected as
    // "snap/camera_catch_photo_0.jpeg" in the cache.
    for (const QString& remote : row.files) expected << cached(remote.section('/', -1));
    EXPECT_EQ(shot->imagePaths(), expected);
    ASSERT_EQ(shot->slideSources().size(), row.files.size());
    for (int i = 0; i < row.files.size(); ++i) {
      EXPECT_EQ(shot->slideSources()[i], QUrl::fromLocalFile(expected[i]).toString());
      QFile local(expected[i]);
      ASSERT_TRUE(local.open(QIODevice::ReadOnly));
      QFile remote(dav.documentRoot() + row.files[i]);
      ASSERT_TRUE(remote.open(QIODevice::ReadOnly));
      EXPECT_EQ(local.readAll(), remote.readAll()) << row.files[i].toStdString();
    }
    // This controller belongs to the current row's device, so it goes before the next `open`
    // changes the model.
    shot.reset();
  }
}

TEST_F(CaptureControllerTest, theFilesAreFetchedHalfASecondAfterTheCaptureAllAtOnce) {
  serve("/snap/corcam.jpg", captureJpeg(Qt::red));
  serve("/snap/optcam.jpg", captureJpeg(Qt::blue));
  open(test::sorvikModel);
  ASSERT_FALSE(HasFatalFailure());
  shot->toCapture();
  // Success marks the scanner's answer to the capture; the pictures are still to be fetched at
  // this point.
  ASSERT_TRUE(test::waitUntil([&] { return shot->captureState() == CaptureState::success; }));
  // The condition cannot become true, so this spends 100 ms of real time. A request sent too early
  // would have time to reach Apache's log.
  test::waitUntil([] { return false; }, 100ms);
  EXPECT_TRUE(davGets("/snap/corcam.jpg").isEmpty()) << "nothing is fetched before the wait";
  timers.advance(499ms);
  test::waitUntil([] { return false; }, 100ms);
  EXPECT_TRUE(davGets("/snap/corcam.jpg").isEmpty());
  // 499 + 1 reaches the 500 ms exactly. The clock is not moved again, so both downloads must start
  // from this one wait.
  timers.advance(1ms);
  ASSERT_TRUE(test::waitUntil([&] { return !shot->isLoading(); }));
  EXPECT_EQ(davGets("/snap/corcam.jpg").size(), 1);
  EXPECT_EQ(davGets("/snap/optcam.jpg").size(), 1);
}

TEST_F(CaptureControllerTest, aMissingPictureIsAskedForThreeTimesHalfASecondApart) {
  // The other picture, optcam.jpg, is left out on purpose, so Apache answers 404 for it.
  serve("/snap/corcam.jpg", captureJpeg(Qt::green));
  open(test::sorvikModel);
  ASSERT_FALSE(HasFatalFailure());
  shot->toCapture();
  ASSERT_TRUE(test::waitUntil([&] { return shot->captureState() == CaptureState::success; }));
  timers.advance(500ms);
  ASSERT_TRUE(test::waitUntil([&] { return davGets("/snap/optcam.jpg").size() == 1; }));
  // The failed attempt's wait has started once its timer is pending.
  const auto retryPending = [&] { return timers.pendingCount() == 1; };
  for (int attempt = 2; attempt <= 3; ++attempt) {
    // Apache may log the request before the controller has handled the failure. Moving the clock
    // before the retry timer exists would leave that timer waiting its full half second.
    ASSERT_TRUE(test::waitUntil(retryPending)) << "attempt " << attempt;
    timers.advance(499ms);
    test::waitUntil([] { return false; }, 100ms);
    // For attempt 2 the log still holds one request at 499 ms and holds two at 500 ms; for attempt
    // 3 the counts are two and three.
    EXPECT_EQ(davGets("/snap/optcam.jpg").size(), attempt - 1) << "attempt " << attempt;
    timers.advance(1ms);
    ASSERT_TRUE(test::waitUntil([&] { return davGets("/snap/optcam.jpg").size() == attempt; }))
        << "attempt " << attempt;
  }
  ASSERT_TRUE(test::waitUntil(retryPending));
  EXPECT_TRUE(shot->isLoading()) << "the last failure is followed by its wait too";
  timers.advance(500ms);
  ASSERT_TRUE(test::waitUntil([&] { return !shot->isLoading(); }));
  EXPECT_EQ(davGets("/snap/optcam.jpg"), QStringList(3, "GET /snap/optcam.jpg 404"));
  EXPECT_EQ(davGets("/snap/corcam.jpg").size(), 1);
  EXPECT_EQ(pagesOpened, 1) << "the page opens with the failed slide";
  // A failed picture keeps its place with an empty source, so the slides still line up with the
  // list of files.
  ASSERT_EQ(shot->slideSources().size(), 2);
  EXPECT_FALSE(shot->slideSources()[0].isEmpty());
  EXPECT_TRUE(shot->slideSources()[1].isEmpty());
  // The body of the 404 answer must not end up in the cache as a picture.
  EXPECT_FALSE(QFile::exists(cached("optcam.jpg")));
}

TEST_F(CaptureControllerTest, aDamagedOrOversizedPictureShowsTheFailedBox) {
  const QByteArray whole = captureJpeg(Qt::yellow, 640, 480);
  struct Case {
    const char* name;
    QByteArray bytes;
    bool showable;
  };
  // The truncated row keeps the first half of a real JPEG with its header intact, so looking at
  // the start of the file would not be enough to refuse it.
  const Case cases[] = {
      {"a whole picture", whole, true},
      {"not an image", QByteArray("<html>no picture here</html>"), false},
      {"truncated", whole.left(whole.size() / 2), false},
      {"empty", QByteArray(), false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    serve("/snap/corcam.jpg", row.bytes);
    open(test::tormundModel);
    ASSERT_FALSE(HasFatalFailure());
    shoot();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(shot->slideSources().size(), 1);
    // An empty source is what stands for the failed box.
    EXPECT_EQ(!shot->slideSources()[0].isEmpty(), row.showable);
    EXPECT_EQ(pagesOpened > 0, true);
    shot.reset();
  }
  // Above the limit, whatever it holds.
  EXPECT_TRUE(CaptureController::isShowable(cached("corcam.jpg"), 20 << 20) == false);
  serve("/snap/corcam.jpg", whole);
  open(test::tormundModel);
  ASSERT_FALSE(HasFatalFailure());
  shoot();
  ASSERT_FALSE(HasFatalFailure());
  // The limit is inclusive: a file of exactly that size passes, and a limit one byte lower refuses
  // it. The file is the same in both checks, so the size alone decides.
  EXPECT_TRUE(CaptureController::isShowable(cached("corcam.jpg"), whole.size()));
  EXPECT_FALSE(CaptureController::isShowable(cached("corcam.jpg"), whole.size() - 1));
}

TEST_F(CaptureControllerTest, refusedOrImpossibleShotsFetchNothingAndSayWhy) {
  struct Case {
    const char* name;
    QString path;
    emulator::ScriptedReply reply;
    const char* toast;
    CaptureState state;
  };
  // The end state tells the cases apart where the toast may not. A capture the scanner answers
  // with status 0 ends as failed, while a transport error, or cameras that are off or give no
  // answer, leaves the state idle.
  const Case cases[] = {
      {"capture answered status 0", capturePath,
       emulator::ScriptedReply::withEnvelope(ok(QJsonObject{{"status", 0}})), "Operation failed!",
       CaptureState::failed},
      {"cameras off", cameraPath,
       emulator::ScriptedReply::withEnvelope(ok(QJsonObject{{"realStatus", -1}, {"status", 0}})),
       "Operation failed! The device cameras are turned off, please turn them on.",
       CaptureState::idle},
      {"no camera answer", cameraPath, emulator::ScriptedReply::withEnvelope(refused("no camera")),
       "Operation failed! The device cameras are turned off, please turn them on.",
       CaptureState::idle},
      {"capture HTTP 500", capturePath, emulator::ScriptedReply::withStatus(500),
       "Operation failed!", CaptureState::idle},
      {"capture connection closed", capturePath,
       emulator::ScriptedReply::doing(emulator::ScriptedReply::Action::closeWithoutAnswer),
       "Operation failed!", CaptureState::idle},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    toasts.shown.clear();
    pagesOpened = 0;
    // The picture is on the server, so an empty list of paths cannot be put down to a missing
    // file.
    serve("/camera_catch_photo_0.jpeg", captureJpeg(Qt::red));
    open(test::pellarModel);
    ASSERT_FALSE(HasFatalFailure());
    // Scripted after `open`, so connecting still runs on the emulator's usual answers.
    scriptReply(row.path, row.reply);
    const auto before = dav.accessLog().size();
    shoot();
    ASSERT_FALSE(HasFatalFailure());
    // Compares the whole list, so a second toast for the same failure would be caught too.
    EXPECT_EQ(toasts.shown, QStringList{row.toast});
    EXPECT_EQ(shot->captureState(), row.state);
    EXPECT_FALSE(shot->isLoading());
    EXPECT_EQ(pagesOpened, 0);
    EXPECT_TRUE(shot->imagePaths().isEmpty());
    EXPECT_EQ(dav.accessLog().size(), before) << "nothing is fetched";
    shot.reset();
  }
}

TEST_F(CaptureControllerTest, aSecondShotWhileOneCapturesIsRefused) {
  serve("/snap/corcam.jpg", captureJpeg(Qt::red));
  open(test::tormundModel);
  ASSERT_FALSE(HasFatalFailure());
  // The delay of 300 ms holds the first capture open long enough for the second press to fall into
  // it.
  auto slow = emulator::ScriptedReply::withEnvelope(ok(QJsonObject{{"status", 1}}));
  slow.delay = 300ms;
  scriptReply(capturePath, slow, false);
  shot->toCapture();
  // The second press must come while the request is under way, so the capturing state is waited
  // for first.
  ASSERT_TRUE(test::waitUntil([&] { return shot->captureState() == CaptureState::capturing; }));
  shot->toCapture();
  ASSERT_TRUE(test::waitUntil([&] { return !toasts.shown.isEmpty(); }));
  EXPECT_EQ(toasts.shown, QStringList{"Operation failed!"});
  EXPECT_TRUE(shot->isLoading()) << "the first shot keeps running";
  ASSERT_TRUE(driveUntil([&] { return !shot->isLoading(); }));
  EXPECT_EQ(shot->captureState(), CaptureState::success);
  EXPECT_EQ(pagesOpened, 1);
  // The refused press did not reach the scanner.
  EXPECT_EQ(requestsTo(capturePath), 1);
}

TEST(CaptureModels, theUnknownModelFetchesNothingAndAsksEveryCamera) {
  EXPECT_TRUE(CaptureController::snapFilesFor(SlamDeviceType::unknown).isEmpty());
  // No value means that no single camera is chosen, which the request expresses as "all".
  EXPECT_EQ(CaptureController::cameraFor(SlamDeviceType::unknown), std::nullopt);
  EXPECT_EQ(CaptureController::cameraFor(SlamDeviceType::pellar), std::nullopt);
  EXPECT_EQ(CaptureController::cameraFor(SlamDeviceType::sorvik), std::nullopt);
  EXPECT_EQ(CaptureController::cameraFor(SlamDeviceType::quillon), CameraType::color);
  EXPECT_EQ(CaptureController::cameraFor(SlamDeviceType::tormund), CameraType::color);
}

}  // namespace
}  // namespace veyrun
