// One whole scan job on the app's composition (WorkPageWorld), under Xvfb: the quillon emulator
// pushing its clouds and poses to the app's live-data ports, Apache's WebDAV as the scanner's
// file service, the real viewer library with its window opened through the live-view facade,
// and the reference-system fixture behind the job configuration. The test drives the emulator's
// job clock. Screenshots of each step go to test-artifacts/work-e2e-*.png.
#include <dlfcn.h>

#include <optional>
#include <tuple>

#include <QFile>

#include <gtest/gtest.h>

#include "common/support/SqliteShell.h"
#include "common/webdav/ApacheDav.h"
#include "ravlo_ui.h"
#include "slam/src/gcp/GroundControlPointHelper.h"
#include "support/XwdGrab.h"
#include "ui/slam/WorkPageWorld.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

constexpr const char* wgs84 = "+proj=longlat +datum=WGS84 +no_defs";
constexpr const char* utm50n = "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs";

class WorkJobEndToEndTest : public test::WorkPageWorld {
 protected:
  [[nodiscard]] QString viewerLibrary() const override { return QString::fromUtf8(RAVLO_UI_PATH); }
  [[nodiscard]] WorkScreensLinks links() override {
    WebDavSettings webDav;
    webDav.port = dav.port();
    webDav.dav.allowRequest = [](const QUrl& url) { return QHostAddress(url.host()).isLoopback(); };
    return {.webDav = webDav};
  }
  [[nodiscard]] SlamDataHelper& liveHub() override { return hub; }

  void SetUp() override {
    ASSERT_TRUE(dav.isRunning()) << dav.errorLog().toStdString();
    folder = dav.makeTestFolder();
    QDir(dav.documentRoot()).mkpath(folder + "/project/P001");
    dav.handOver(dav.documentRoot() + "/" + folder + "/project");
    dav.handOver(dav.documentRoot() + "/" + folder + "/project/P001");
    makeReferenceSystems();
    ASSERT_FALSE(HasFatalFailure());
    for (const quint16 port : {ports.pointCloud, ports.pose, ports.callback}) {
      ASSERT_TRUE(httpServers.registerPort(port).has_value());
    }
    test::await(hub.init());

    WorkPageWorld::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    scanner->state().projectPath = "/" + folder + "/project/P001";
    scanner->state().dataReadyAt = 2;
    scanner->state().savingFor = 4;
    scanner->livePush().setTargetPorts(
        {.pointCloud = httpServers.listeningPort(ports.pointCloud).value_or(0),
         .pose = httpServers.listeningPort(ports.pose).value_or(0)});
    scanner->callbacks().setTargetPort(httpServers.listeningPort(ports.callback).value_or(0));

    // The desktop preview's window and its forwarding of the hub's stream to the viewer.
    ASSERT_TRUE(engine->init());
    toViewer = hub.pointCloudStream().listen(
        [this](const SlamAlgData& data) { static_cast<void>(engine->pushData(data)); });
    preview.emplace(engine->openPreview());
  }
  void TearDown() override {
    if (preview) {
      static_cast<void>(engine->closeWindow());
      static_cast<void>(test::await(std::move(*preview)));
      preview.reset();
    }
    toViewer = {};
    WorkPageWorld::TearDown();
  }

  void makeReferenceSystems() {
    const QString db = crsFolder.filePath("crs.db");
    const test::ShellResult made = test::sqliteShell(
        db,
        QStringLiteral(
            "create table spatial_ref_sys (name text, crs_type text, proj4text text, folded_name "
            "text);"
            "insert into spatial_ref_sys values ('WGS 84', 'Geographic 2D CRS', '%1', 'wgs84');"
            "insert into spatial_ref_sys values ('WGS 84 / UTM zone 50N', 'Projected CRS', '%2',"
            " 'wgs84/utmzone50n');")
            .arg(QString::fromLatin1(wgs84), QString::fromLatin1(utm50n)));
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    test::await(GroundControlPointHelper::initGcpDb(db));
  }
  void step(const QString& name) {
    const QString folderPath = QString::fromUtf8(VEYRUN_TEST_ARTIFACTS_DIR);
    QDir().mkpath(folderPath);
    waitUntil([] { return false; }, 300ms);
    EXPECT_TRUE(view->grabWindow().save(QDir(folderPath).filePath("work-e2e-" + name + ".png")));
  }
  [[nodiscard]] QString toastText() const {
    return ToastService::provided(*root->engine())->property("toastText").toString();
  }
  // The ids of the marks the real viewer holds, read through its own interface.
  [[nodiscard]] static QList<quint32> viewerMarks() {
    using GetMarks = TMarkPoint* (*)(uint32_t*);
    QList<quint32> ids;
    void* library = dlopen(RAVLO_UI_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return ids;
    auto get = reinterpret_cast<GetMarks>(dlsym(library, "apiGetMarkPoints"));
    uint32_t count = 0;
    const TMarkPoint* marks = get ? get(&count) : nullptr;
    for (uint32_t i = 0; marks != nullptr && i < count; ++i) ids.append(marks[i].id);
    dlclose(library);
    return ids;
  }
  [[nodiscard]] QString written() const {
    return dav.documentRoot() + "/" + folder + "/project/P001/oriented.txt";
  }
  // One second of the job: the scanner's clock moves and the page reads it.
  void second() {
    scanner->state().advanceJob(1);
    follow([] { return false; }, 1100ms);
  }

  test::ApacheDav& dav = test::ApacheDav::shared();
  QString folder;
  QTemporaryDir crsFolder;
  const LiveHttpPorts ports;
  HttpServerManager httpServers{{.bindAddress = QHostAddress::LocalHost, .ephemeralPorts = true}};
  SlamCloudPointDataClient tcpClient{SlamCloudPointDataSettings{}};
  // As the entry joins the hub to the known scanners.
  SlamDataHelper hub{
      httpServers,
      tcpClient,
      {.findDevice = [](const QString& sn) -> std::optional<SlamDataHelper::KnownDevice> {
        if (sn != QLatin1String(test::quillonModel.serial)) return std::nullopt;
        return SlamDataHelper::KnownDevice{.type = SlamDeviceType::quillon,
                                           .apiAddress = QStringLiteral("127.0.0.1")};
      }}};
  Subscription toViewer;
  std::optional<QCoro::Task<ViewerResult<void>>> preview;
};

TEST_F(WorkJobEndToEndTest, aWholeJobFromTheStandbyPageToTheSavedCloud) {
  // 1. The device opened: its stand-by page, the clock synced and the cloud asked for.
  openPage();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitUntil([&] { return shown("standbyStartWork") != nullptr; }));
  EXPECT_EQ(text("standbyStartWork"), "Start work");
  ASSERT_TRUE(waitUntil([&] { return !scanner->requestsTo("/slam/sync_time").empty(); }));
  ASSERT_TRUE(waitUntil([&] { return !scanner->requestsTo("/slam/start_cloud_point").empty(); }));
  step("1-standby");

  // 2. The job configuration: real-time orientation with both reference systems.
  tap("standbyStartWork");
  ASSERT_TRUE(waitUntil([&] { return shown("jobConfigNavigator") != nullptr; }));
  QObject* config = shown("jobConfigSheet")->property("model").value<QObject*>();
  ASSERT_NE(config, nullptr);
  tap("orientationSwitch");
  ASSERT_TRUE(waitUntil([&] { return config->property("realtimeOrientation").toBool(); }));
  // Both systems typed into the projection page's search fields and picked from the lists.
  tap("projectionButton");
  for (const auto& [side, typed, name] : {std::tuple{"source", "84", "WGS 84"},
                                          std::tuple{"target", "50N", "WGS 84 / UTM zone 50N"}}) {
    const QString field = QString::fromLatin1(side) + "Field";
    const QString first = QString::fromLatin1(side) + "Suggestion0";
    tap(field);
    // Focused as the point-name step does: the synthetic tap does not focus a field here.
    shown(field)->forceActiveFocus();
    QTest::keyClick(view.get(), Qt::Key_End);
    typeText(typed);
    ASSERT_TRUE(waitUntil([&] { return text(first) == name; })) << text(field).toStdString();
    step(QStringLiteral("2-%1-search").arg(QString::fromLatin1(side)));
    tap(first);
    ASSERT_TRUE(waitUntil([&] { return text(field) == name; }));
  }
  tap("backArrow");
  ASSERT_TRUE(waitUntil([&] { return shown("confirmButton") != nullptr; }));
  step("2-job-config");
  tap("confirmButton");
  ASSERT_TRUE(waitUntil([&] { return scanner->requestsTo("/slam/start_work").size() == 1; }));
  ASSERT_TRUE(waitUntil([&] { return toastText() == "Succeed!"; }));
  ASSERT_TRUE(follow([&] { return shown("slamWorkingPage") != nullptr; }));
  EXPECT_EQ(shown("standbyPage"), nullptr);

  // 3. Initialising until the data is ready at 2 s, then the count-down to 0.
  second();
  ASSERT_TRUE(follow([&] { return shown("initialising") != nullptr; }));
  EXPECT_EQ(text("initText"), "Parameter Initializing…");
  step("3-initialising");
  second();
  second();
  ASSERT_TRUE(follow([&] { return shown("remaining") != nullptr; }));
  const int firstShown = text("remainSeconds").toInt();
  EXPECT_GT(firstShown, 0);
  step("3-count-down");
  for (int s = 0; s < 30 && shown("jobOverlay"); ++s) second();
  ASSERT_TRUE(follow([&] { return shown("jobOverlay") == nullptr; }));
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(written()); }, test::longWait));
  QFile expected(QString::fromUtf8(VEYRUN_WORK_TEST_DATA) + "/oriented-utm50.txt");
  QFile file(written());
  ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), expected.readAll());

  // 4. Live data into the viewer's window while the scanner works.
  const std::vector<payloads::XyzPoint> cloud{
      {1.0f, 2.0f, 0.5f}, {1.5f, 2.5f, 0.7f}, {2.0f, 1.0f, 0.2f}, {0.5f, 0.5f, 1.0f}};
  const Point3D last{4.0, -3.0, 2.5};
  // The viewer drops pushes until its window runs: push until the last pose shows.
  ASSERT_TRUE(waitUntil(
      [&] {
        if (scanner->livePush().pending() == 0) {
          scanner->livePush().sendCloud(cloud);
          scanner->livePush().sendPose({.x = last.x, .y = last.y, .z = last.z});
        }
        return engine->getCurrentPos() == last;
      },
      test::longWait))
      << engine->getCurrentPos().toString().toStdString();
  second();
  ASSERT_TRUE(follow([&] { return text("workStateText").startsWith("Working"); }));
  EXPECT_FALSE(text("workTimeText").isEmpty());
  // The viewer's own window shows the points (the test's window is the other large one).
  std::optional<QString> window;
  const QString own = QStringLiteral("0x%1").arg(view->winId(), 0, 16);
  ASSERT_TRUE(waitUntil([&] { return (window = test::largeWindowId({own})).has_value(); }));
  std::optional<qsizetype> drawn;
  EXPECT_TRUE(waitUntil(
      [&] {
        drawn = test::foregroundPixels(*window);
        return drawn && *drawn > 0;
      },
      test::longWait))
      << "pixels unlike the background: " << drawn.value_or(-1);
  step("4-live");

  // 5. A named control point: the scanner records it and marks the viewer.
  constexpr int answeredMark = 7;
  scanner->state().markIndex = answeredMark;
  tap("addGcpButton");
  ASSERT_TRUE(waitUntil([&] { return shown("inputFieldText") != nullptr; }));
  shown("inputFieldText")->forceActiveFocus();
  typeText("A1");
  step("5-add-gcp");
  tap("dialogConfirm");
  ASSERT_TRUE(
      waitUntil([&] { return scanner->requestsTo("/slam/record_point_with_name").size() == 1; }));
  EXPECT_EQ(scanner->requestsTo("/slam/record_point_with_name").front().queryValue("name"),
            QString("A1"));
  ASSERT_TRUE(waitUntil([&] { return toastText() == "Succeed!"; }));
  ASSERT_TRUE(
      waitUntil([&] { return text("dialogTitle").isEmpty() && shown("busyOverlay") == nullptr; }));
  // The answered mark is the viewer's, and the point list has the point.
  EXPECT_TRUE(waitUntil([&] { return viewerMarks().contains(answeredMark); }))
      << "marks: " << viewerMarks().size();
  step("5-recorded");
  tap("pointListButton");
  ASSERT_TRUE(waitUntil([&] { return shown("pointRow0") != nullptr; }));
  EXPECT_EQ(text("cellName"), "A1");
  step("5-point-list");
  tap("pointListBack");
  ASSERT_TRUE(waitUntil([&] { return shown("pointRow0") == nullptr; }));

  // 6. "End work", confirmed; the scanner processes its data, then the view stays with it.
  tap("endWorkButton");
  ASSERT_TRUE(waitUntil([&] { return text("dialogContent") == "Confirm to stop the device?"; }));
  tap("dialogConfirm");
  ASSERT_TRUE(waitUntil([&] { return scanner->requestsTo("/slam/end_work").size() == 1; }));
  ASSERT_TRUE(follow([&] { return shown("savingPanel") != nullptr; }));
  EXPECT_EQ(text("savingTitle"), "Processing data...");
  step("6-saving");
  for (int s = 0; s < 10 && shown("savingPanel"); ++s) second();
  ASSERT_TRUE(follow([&] { return shown("savingPanel") == nullptr; }));
  ASSERT_TRUE(follow([&] { return shown("startWorkButton") != nullptr; }));
  EXPECT_NE(shown("slamWorkingPage"), nullptr);
  EXPECT_TRUE(engine->hasPushedSinceClear());
  step("6-working-view-with-cloud");

  ASSERT_TRUE(navigator->pop());
  EXPECT_TRUE(waitUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !engine->hasPushedSinceClear();
  }));
}

}  // namespace
}  // namespace veyrun
