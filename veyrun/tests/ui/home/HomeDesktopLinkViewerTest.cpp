// "Link" end to end into the real viewer: the real relay, a local mosquitto, the aiortc scanner
// peer and the viewer library in a window. Runs under Xvfb inside a network namespace of its
// own (streamhop/tests/support/in-netns), so ICE stays inside it.
#include <unistd.h>

#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "QtEnvelopes.h"
#include "ScannerPayloads.h"
#include "app/Preferences.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "slam/models/FlavorSlam.h"
#include "support/ManualTimerSource.h"
#include "support/MosquittoBroker.h"
#include "support/ScannerPeer.h"
#include "support/TestTimeout.h"
#include "support/X11CloseRequest.h"
#include "ui/home/AppWindowOnTop.h"
#include "ui/home/HomeDesktopController.h"
#include "ui/home/PreviewSubscriber.h"
#include "ui/home/PreviewWindow.h"
#include "ui/home/Snackbar.h"
#include "ui/home/TestWallClock.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::longWait;
using test::waitUntil;

class NoSubscriber final : public PreviewSubscriber {
 public:
  void init() override {}
  QCoro::Task<Result<void, PreviewSubscribeError>> subscribe(QString, QString) override {
    co_return failure(PreviewSubscribeError::failed, QStringLiteral("not in this test"));
  }
  void unsubscribe() override {}
};

class RecordingSnackbar final : public Snackbar {
 public:
  void showSnackbar(const QString& title, const QString& message) override {
    shown.append(title + '|' + message);
  }
  QStringList shown;
};

class NoWindow final : public AppWindowOnTop {
 public:
  void setStaysOnTop(bool) override {}
};

// The title the viewer library gives its window.
constexpr auto viewerTitle = "Orvel point cloud renderer v1.0";

QByteArray relayDeployment(const QString& brokerUrl) {
  return QStringLiteral(R"(system:
  httpHost: "127.0.0.1:0"
  wsHost: "127.0.0.1:0"
mqtt:
  broker: "%1"
iceServers:
  - url: "127.0.0.1:3478"
    username: "orvel"
    password: "Tp0ssw0rd"
waits:
  reconnect: 100
)")
      .arg(brokerUrl)
      .toUtf8();
}

QByteArray poseFrame(const Point3D& at) {
  const payloads::Pose pose{.x = at.x, .y = at.y, .z = at.z};
  return payloads::relayFrame(2, payloads::toQByteArray(payloads::poses(std::span(&pose, 1))));
}

QByteArray cloudFrame(int count) {
  std::vector<payloads::XyzPoint> points;
  for (int i = 0; i < count; ++i) {
    points.push_back({static_cast<float>(i % 100), static_cast<float>(i / 100), 1.0f});
  }
  return payloads::relayFrame(0, payloads::toQByteArray(payloads::rawCloud(points)));
}

// This process's children named `name`, zombies included: a relay killed but never reaped
// still counts.
int childrenNamed(const QString& name) {
  const QString self = QString::number(::getpid());
  int found = 0;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile stat("/proc/" + entry + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    // "pid (comm) state ppid ..."; comm may hold spaces, so split after its last ')'.
    const QByteArray line = stat.readAll();
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    if (open < 0 || close < open) continue;
    const QString comm = QString::fromUtf8(line.mid(open + 1, close - open - 1));
    const QList<QByteArray> rest = line.mid(close + 2).split(' ');
    if (rest.size() > 1 && comm == name && QString::fromLatin1(rest[1]) == self) ++found;
  }
  return found;
}

class HomeDesktopLinkViewerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    broker = std::make_unique<streamhop::test::MosquittoBroker>();
    ASSERT_TRUE(broker->start());
  }
  static void TearDownTestSuite() { broker.reset(); }

  HomeDesktopLinkViewerTest()
      : preferences(dir.filePath("settings.ini")),
        engine({.libraryPath = RAVLO_UI_PATH, .cacheFolder = dir.filePath("cache")}, preferences),
        window(engine, onTop) {
    const QString suffix = QString::number(QRandomGenerator::global()->generate(), 16);
    sn = QStringLiteral("QUILLON%1").arg(suffix);
    code = QStringLiteral("Code%1").arg(suffix);
  }

  void SetUp() override {
    writeFile("config.yaml", {});
    writeFile("deploy.yaml", relayDeployment(broker->url()));
    qputenv("STREAMHOP_DEPLOYMENT", dir.filePath("deploy.yaml").toUtf8());
    ASSERT_TRUE(engine.init());
    home = std::make_unique<HomeDesktopController>(HomeDesktopDeps{
        .engine = engine,
        .window = window,
        .appWindow = onTop,
        .subscriber = subscriber,
        .snackbar = snackbar,
        .timers = timers,
        .clock = clock,
        .models = FlavorSlam::orvel(),
        .settings = {.relayProgram = STREAMHOP_EXE,
                     .relayWorkingFolder = dir.path(),
                     .lasFolder = dir.filePath("las")},
    });
    home->onInit();
    home->onReady();
  }
  void TearDown() override {
    window.closePreviewWindow();
    EXPECT_TRUE(waitUntil([&] { return !window.windowOpened(); }, longWait));
    home.reset();
    qunsetenv("STREAMHOP_DEPLOYMENT");
    if (HasFailure() && peer) std::cerr << "--- peer ---\n" << peer->log().toStdString() << "\n";
  }

  void writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // Has the peer send the bytes on "data" in messages of `chunk` bytes and waits until it has.
  [[nodiscard]] bool send(const QByteArray& bytes, int chunk) {
    const QString name = QStringLiteral("frames-%1.bin").arg(sends);
    writeFile(name, bytes);
    peer->command(QStringLiteral("sendfile %1 %2").arg(dir.filePath(name)).arg(chunk));
    ++sends;
    return !peer->waitLine("sent", sends).isEmpty();
  }

  static inline std::unique_ptr<streamhop::test::MosquittoBroker> broker;
  QTemporaryDir dir;
  Preferences preferences;
  CloudEnginManager engine;
  NoWindow onTop;
  PreviewWindow window;
  NoSubscriber subscriber;
  RecordingSnackbar snackbar;
  test::ManualTimerSource timers;
  test::TestWallClock clock;
  QString sn;
  QString code;
  int sends = 0;
  std::unique_ptr<streamhop::test::ScannerPeer> peer;
  std::unique_ptr<HomeDesktopController> home;
};

TEST_F(HomeDesktopLinkViewerTest, DataChannelPosesMoveTheViewerAndClosingItEndsTheRelay) {
  peer = std::make_unique<streamhop::test::ScannerPeer>(broker->port(), sn, code);
  ASSERT_TRUE(peer->start()) << peer->log().toStdString();
  home->switchConnectMode(ConnectMode::link);
  home->setSerialText(sn);
  home->setCodeText(code);
  test::await(home->runStartPreview());
  ASSERT_TRUE(snackbar.shown.isEmpty()) << snackbar.shown.join(';').toStdString();
  ASSERT_TRUE(home->windowOpened());
  ASSERT_FALSE(peer->waitLine("channel open", 1, 30s).isEmpty());
  ASSERT_TRUE(waitUntil([&] { return home->hasRelayConnection(); }, longWait));
  EXPECT_EQ(childrenNamed("streamhop"), 1);

  // The viewer drops pushes until its window runs: send a first pose until it shows.
  const Point3D first{1.0, 1.0, 1.0};
  qint64 sent = 0;
  const bool running = waitUntil(
      [&] {
        EXPECT_TRUE(send(poseFrame(first), 4096));
        sent += poseFrame(first).size();
        return waitUntil([&] { return engine.getCurrentPos() == first; }, 300ms);
      },
      longWait);
  ASSERT_TRUE(running) << engine.getCurrentPos().toString().toStdString();

  // Messages of 5 bytes: every frame arrives cut, a small cloud between two poses.
  const Point3D middle{-2.0, 0.5, 9.0};
  const QByteArray cut = poseFrame({-1.0, 0.5, 9.0}) + cloudFrame(2) + poseFrame(middle);
  ASSERT_TRUE(send(cut, 5));
  sent += cut.size();
  EXPECT_TRUE(waitUntil([&] { return engine.getCurrentPos() == middle; }, longWait))
      << engine.getCurrentPos().toString().toStdString();
  // A scanner-sized cloud of 20,000 points in 16 KiB messages, then the last pose.
  const Point3D last{4.0, -3.0, 2.5};
  const QByteArray large = cloudFrame(20000) + poseFrame(last);
  ASSERT_TRUE(send(large, 16384));
  sent += large.size();
  EXPECT_TRUE(waitUntil([&] { return engine.getCurrentPos() == last; }, longWait))
      << engine.getCurrentPos().toString().toStdString();
  EXPECT_TRUE(waitUntil([&] { return home->bytesReceived() == sent; }, longWait))
      << home->bytesReceived() << " of " << sent;

  // The user closes the viewer window itself, as its close button would.
  ASSERT_TRUE(test::requestX11WindowClose(viewerTitle));
  ASSERT_TRUE(waitUntil([&] { return !window.windowOpened(); }, longWait));
  EXPECT_FALSE(home->hasRelayConnection());
  EXPECT_TRUE(waitUntil([&] { return childrenNamed("streamhop") == 0; }, longWait))
      << childrenNamed("streamhop");
  EXPECT_FALSE(home->isRelayRunning());
}

}  // namespace
}  // namespace veyrun
