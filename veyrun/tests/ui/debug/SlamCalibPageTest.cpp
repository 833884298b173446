// The calibration page's controller on the scanner's file service (Apache's calibration
// account root), a scripted device cloud and file host on loopback, and the foundation's
// uncaught-error record.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <qcoro/qcoronetworkreply.h>

#include "DiagnosticsFixture.h"
#include "app/ErrorFile.h"
#include "app/UncaughtErrors.h"
#include "common/webdav/ApacheDav.h"
#include "common/webdav/ScriptedHttpServer.h"
#include "slam/helper/CalibrationHelper.h"
#include "support/HeldPeer.h"
#include "utils/Detached.h"
#include "ui/debug/slam_debug/SlamCalibController.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::ScriptedHttpServer;
using test::waitUntil;

// The device cloud behind the client interface: a GET on loopback, success by the body's status.
class CalibPageCloud final : public CloudHttpClient {
 public:
  // The base must end in a slash, because get drops the path's own leading character before
  // joining the two.
  explicit CalibPageCloud(QString base) : base(std::move(base)) {
    // Requests go straight to loopback, whatever proxy the machine running the test has
    // configured.
    manager.setProxy(QNetworkProxy::NoProxy);
  }
  QCoro::Task<CloudReply> post(QString, QVariantMap) override { co_return CloudReply{}; }
  QCoro::Task<CloudReply> get(QString path, QVariantMap query) override {
    // The path is taken to begin with a slash: "/a/b" becomes "a/b" behind the base.
    QUrl url(base + path.mid(1));
    QUrlQuery items;
    for (auto it = query.begin(); it != query.end(); ++it) {
      items.addQueryItem(it.key(), it->toString());
    }
    url.setQuery(items);
    // The reply lives in the coroutine's frame, so it outlasts the wait below and is deleted on
    // each way out.
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(url)));
    co_await qCoro(reply.get()).waitForFinished(test::longWait);
    // An HTTP error status such as 404 also sets the reply's error, so it ends here with code -2
    // and its body is never parsed.
    if (reply->error() != QNetworkReply::NoError) {
      co_return CloudReply{
          .isSuccess = false, .message = reply->errorString(), .code = -2, .data = {}};
    }
    // A body that is not a JSON object parses to an empty one. Its missing status does not equal
    // 0, so the result is unsuccessful although its code is 200.
    const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
    co_return CloudReply{.isSuccess = body.value("status") == 0,
                         .message = body.value("message").toString(),
                         .code = 200,
                         .data = body.toVariantMap()};
  }

 private:
  QString base;
  QNetworkAccessManager manager;
};

// Builds the same bytes for the same version, so a test can compare a whole file with it:
// pellarCalib(7) holds the line "version: 7" and pellarCalib(9) differs in that line alone.
QByteArray pellarCalib(int version) {
  return QString(
             "# calibration\nversion: %1\nparameters:\n  hardware:\n    sn: %2\n  lidar:\n"
             "    extrinsic: [0.1, 0.2, 0.3]\n")
      .arg(version)
      .arg(QStringLiteral("PELLAR220400089"))
      .toUtf8();
}

// The HTTP status is 200 even for a refusal. A refusing cloud is expressed by a non-zero status in
// the body, which takes it past the network error check in CalibPageCloud.
QByteArray jsonReply(const QJsonObject& body) {
  return ScriptedHttpServer::reply(200, QJsonDocument(body).toJson(QJsonDocument::Compact),
                                   "Content-Type: application/json\r\n");
}

// Gives the page a real helper between three loopback peers: the cloud server names a file's URL,
// the file host delivers that file, and Apache's calibration root plays the scanner's disk. A test
// scripts the first two, opens the page, and then checks its texts, its toasts, the scanner's file
// and the count of uncaught-error records.
class SlamCalibPageTest : public test::DiagnosticsFixture {
 protected:
  static constexpr const char* calibName = "orvel_pellar_calib.yaml";

  void SetUp() override {
    test::DiagnosticsFixture::SetUp();
    ASSERT_TRUE(dav.isRunning()) << dav.errorLog().toStdString();
    // The Apache service is shared between tests, so a file left by an earlier one would be read
    // as this scanner's.
    QFile::remove(onScanner(calibName));
    errors = std::make_shared<ErrorFile>(errorDir.path());
    ASSERT_TRUE(errors->ensureFolder());
    UncaughtErrors::install(errors);
    makeHelper(dav.calibrationPort());
    pellar = storedPellar();
    repository->setCurrentDevice(pellar);
  }
  // The page goes before the helper, whose raw pointer it was handed, and both go before the base
  // fixture whose repository and toasts the page refers to.
  void TearDown() override {
    UncaughtErrors::uninstall();
    page.reset();
    helper.reset();
    QFile::remove(onScanner(calibName));
    test::DiagnosticsFixture::TearDown();
  }
  // Replaces the helper, usually to point it at another port. An open page picks up the new one on
  // its next request, but pointers handed out earlier dangle, so call this only while no page
  // operation is running.
  void makeHelper(int webDavPort) {
    WebDavSettings webDav;
    webDav.port = webDavPort;
    webDav.dav.transferTimeout = 3000ms;
    // The host must be a literal loopback address. A name such as "localhost" does not parse as an
    // address and is turned down.
    webDav.dav.allowRequest = [](const QUrl& url) { return QHostAddress(url.host()).isLoopback(); };
    // The clock reads the fixture's now at each call, so the helper's time stands still until a
    // test adds to it.
    helper = std::make_unique<CalibrationHelper>(CalibrationHelperDeps{
        .preferences = prefs,
        .cloud = cloud,
        .deviceTypeOf = [](const QString&) { return SlamDeviceType::pellar; },
        .documents = folders.get().documents,
        .webDav = webDav,
        .downloadInactivity = 700ms,
        .clock = [this] { return now; },
    });
  }
  // The returned reference is valid until page is reset or open is called again. The helper
  // callback reads the member when it runs, which is what lets makeHelper swap the helper under an
  // open page.
  SlamCalibController& open() {
    page = std::make_unique<SlamCalibController>(SlamCalibDeps{
        .repository = *repository,
        .toasts = toastService,
        .timers = pageTimers,
        .helper = [this]() -> QCoro::Task<CalibrationHelper*> { co_return helper.get(); }});
    return *page;
  }
  [[nodiscard]] QString onScanner(const QString& name) const {
    return QDir(dav.calibrationRoot()).filePath(name);
  }
  // Truncating keeps no tail of a longer earlier file, and the close puts the bytes on disk before
  // the hand-over. A failed assertion here leaves this method only, not the calling test.
  void putOnScanner(const QByteArray& bytes) const {
    QFile file(onScanner(calibName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    dav.handOver(onScanner(calibName));
  }
  // A missing file reads as empty bytes, so a comparison with pellarCalib fails cleanly.
  [[nodiscard]] QByteArray scannerFile() const {
    QFile file(onScanner(calibName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Counts record headings in the file itself; a file that was never written counts as 0.
  [[nodiscard]] int errorRecords() const {
    QFile file(errors->path());
    if (!file.open(QIODevice::ReadOnly)) return 0;
    static const QRegularExpression start(R"(UncaughtError E )");
    return static_cast<int>(QString::fromUtf8(file.readAll()).count(start));
  }
  // Answers with an absolute URL on the file host and nothing about the version, so the test must
  // also script files with what that URL returns.
  void cloudOffers(const QString& file) {
    cloudServer.script(jsonReply({{"status", 0},
                                  {"message", "success"},
                                  {"data", QJsonObject{{"file_url", files.url() + file}}}}));
  }

  test::ApacheDav& dav = test::ApacheDav::shared();
  ScriptedHttpServer cloudServer;
  ScriptedHttpServer files;
  // Members are built in the order they are declared, so cloudServer has to stand above this line
  // for its URL to exist.
  CalibPageCloud cloud{cloudServer.url()};
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  std::unique_ptr<CalibrationHelper> helper;
  QTemporaryDir errorDir;
  std::shared_ptr<ErrorFile> errors;
  test::ManualTimerSource pageTimers;
  std::shared_ptr<SlamDevice> pellar;
  std::unique_ptr<SlamCalibController> page;
};

TEST_F(SlamCalibPageTest, theStartReadsTheScannersVersionAndTheCachedCloudVersion) {
  putOnScanner(pellarCalib(7));
  auto& shown = open();
  EXPECT_EQ(shown.serialText(), QString("设备SN: ") + serial);
  shown.onInit();
  // onInit returns before the file has been read, so the version has to be waited for.
  ASSERT_TRUE(waitUntil([&] { return shown.deviceVersion() == "7"; }, test::longWait));
  // A serial number never downloaded: the new record's -1, no longer "无".
  EXPECT_EQ(shown.cloudVersionText(), "云端标定版本: -1");
  EXPECT_EQ(shown.deviceVersionText(), "设备标定版本: 7");

  QFile::remove(onScanner(calibName));
  await(shown.getCalibState());
  EXPECT_EQ(shown.deviceVersionText(), "设备标定版本: -2");
  EXPECT_EQ(errorRecords(), 0);
  EXPECT_TRUE(toastsShown.isEmpty());
}

TEST_F(SlamCalibPageTest, aFailingReadKeepsTheTextAndWritesOneUncaughtErrorRecord) {
  putOnScanner(pellarCalib(7));
  auto& shown = open();
  await(shown.getCalibState());
  // Establishes a known text first; without it, the check that a failed read leaves the text alone
  // would prove nothing.
  ASSERT_EQ(shown.deviceVersion(), "7");
  // The file service no longer answers.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  // The system picked a free port, and closing the listener leaves nobody on it, so connections to
  // it fail.
  const int port = closed.serverPort();
  closed.close();
  makeHelper(port);
  await(shown.getCalibState());
  EXPECT_EQ(shown.deviceVersion(), "7");
  EXPECT_EQ(errorRecords(), 1);
}

// The steps build on each other: version 9 has to survive the 404, and the -1 from the 204 has to
// survive the answer without a file.
TEST_F(SlamCalibPageTest, theDownloadShowsItsVersionAndEveryFailureShowsDownloadFailed) {
  auto& shown = open();
  // A file on the file host: its version and "下载成功".
  cloudOffers("files/orvel_pellar_calib.yaml");
  files.script(ScriptedHttpServer::reply(200, pellarCalib(9)));
  await(shown.downloadFromServer());
  // The 9 can only come from the downloaded file, as the cloud's answer carries no version.
  EXPECT_EQ(shown.cloudVersion(), "9");
  EXPECT_EQ(toastsShown, QStringList{"下载成功"});
  EXPECT_FALSE(toastService.busy());

  // A file host that fails: the text stays.
  now += std::chrono::minutes(1);
  cloudOffers("files/missing.yaml");
  // The cloud still answers with success here; only the second leg, the file itself, fails.
  files.script(ScriptedHttpServer::reply(404));
  await(shown.downloadFromServer());
  EXPECT_EQ(shown.cloudVersion(), "9");
  EXPECT_EQ(toastsShown.last(), "下载失败");

  // A success status other than 200 brings no file: -1 shown, and the download failed.
  now += std::chrono::minutes(1);
  cloudOffers("files/empty.yaml");
  files.script(ScriptedHttpServer::reply(204));
  await(shown.downloadFromServer());
  EXPECT_EQ(shown.cloudVersion(), "-1");
  EXPECT_EQ(toastsShown.last(), "下载失败");
  // Three downloads have run by now, and only the first may have reported success.
  EXPECT_EQ(toastsShown.filter("下载成功").size(), 1);

  // No file on the cloud: nothing shown.
  toastsShown.clear();
  now += std::chrono::minutes(1);
  cloudServer.script(jsonReply({{"status", 0}, {"message", "success"}, {"data", QJsonValue()}}));
  await(shown.downloadFromServer());
  EXPECT_TRUE(toastsShown.isEmpty());
  EXPECT_EQ(shown.cloudVersion(), "-1");

  // The cloud refuses.
  now += std::chrono::minutes(1);
  cloudServer.script(jsonReply({{"status", 1}, {"message", "refused"}, {"data", QJsonValue()}}));
  await(shown.downloadFromServer());
  // The list was cleared before the previous step, which added nothing, so this one toast belongs
  // to the refusal.
  EXPECT_EQ(toastsShown, QStringList{"下载失败"});
  EXPECT_FALSE(toastService.busy());
}

TEST_F(SlamCalibPageTest, theWritesToastComesTwoSecondsAfterTheWriteEnds) {
  putOnScanner(pellarCalib(7));
  auto& shown = open();
  cloudOffers("files/orvel_pellar_calib.yaml");
  files.script(ScriptedHttpServer::reply(200, pellarCalib(9)));
  await(shown.downloadFromServer());
  // Drops the download's own toast, so that the empty checks below speak of the write alone.
  toastsShown.clear();

  await(shown.updateCalibState());
  // The file has already changed when the await returns; only the toast is held back, with the
  // toast service busy until then.
  EXPECT_EQ(scannerFile(), pellarCalib(9));
  EXPECT_TRUE(toastService.busy());
  EXPECT_TRUE(toastsShown.isEmpty());
  // 1999 ms shows nothing and one more shows the toast, which pins the delay at 2000 ms from both
  // sides.
  pageTimers.advance(1999ms);
  EXPECT_TRUE(toastsShown.isEmpty());
  pageTimers.advance(1ms);
  EXPECT_EQ(toastsShown, QStringList{"Calibration file updated"});
  EXPECT_FALSE(toastService.busy());

  // A file service that does not answer: the failure toast.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const int port = closed.serverPort();
  closed.close();
  // The new helper shares the documents folder and preferences of the one that downloaded; only
  // the port differs.
  makeHelper(port);
  await(shown.updateCalibState());
  pageTimers.advance(2s);
  EXPECT_EQ(toastsShown.last(), "Calibration file update failed");
  EXPECT_FALSE(toastService.busy());
}

// The page goes while its write waits for the file service, which answers once it has gone:
// the write's end touches nothing of the page.
TEST_F(SlamCalibPageTest, leavingDuringAWriteLetsItsLateEndTouchNothing) {
  putOnScanner(pellarCalib(7));
  auto& shown = open();
  cloudOffers("files/orvel_pellar_calib.yaml");
  files.script(ScriptedHttpServer::reply(200, pellarCalib(9)));
  await(shown.downloadFromServer());
  test::HeldPeer fileService;
  ASSERT_TRUE(fileService.listening());
  makeHelper(fileService.port());
  // Taken before the write starts, as the count to which the scanner's owners must return once it
  // ends.
  const long before = pellar.use_count();

  // Awaiting the write here would block the test, since the peer answers only after release.
  detach(shown.updateCalibState());
  // Makes sure the page is destroyed in the middle of the write and not before its request went
  // out.
  ASSERT_TRUE(fileService.waitForRequest());
  ASSERT_GT(pellar.use_count(), before) << "the write holds the scanner while it waits";
  page.reset();
  fileService.release();
  // The write has ended once it let go of the scanner.
  EXPECT_TRUE(test::waitUntil([&] { return pellar.use_count() == before; }))
      << "the write never ended";
  // Lets work still queued behind the write run, so that an error it raised would be on record
  // before the count.
  EXPECT_TRUE(test::turnTheLoop());
  EXPECT_EQ(errorRecords(), 0) << "the write's end ran on after its page went";
}

}  // namespace
}  // namespace veyrun
