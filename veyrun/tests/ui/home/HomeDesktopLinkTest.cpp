// "Link" end to end: the real relay, a local mosquitto and the aiortc scanner peer. Runs in a
// network namespace of its own (streamhop/tests/support/in-netns), so ICE stays inside it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "QtEnvelopes.h"
#include "app/Preferences.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "generated/ravlo/FakeViewer.h"
#include "slam/models/FlavorSlam.h"
#include "support/ManualTimerSource.h"
#include "support/MosquittoBroker.h"
#include "support/ScannerPeer.h"
#include "support/TestTimeout.h"
#include "ui/home/AppWindowOnTop.h"
#include "ui/home/HomeDesktopController.h"
#include "ui/home/PreviewSubscriber.h"
#include "ui/home/PreviewWindow.h"
#include "ui/home/Snackbar.h"
#include "ui/home/TestWallClock.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using testing::FakeViewer;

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

class HomeDesktopLinkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    broker = std::make_unique<streamhop::test::MosquittoBroker>();
    ASSERT_TRUE(broker->start());
  }
  static void TearDownTestSuite() { broker.reset(); }

  HomeDesktopLinkTest()
      : fake(FAKE_RAVLO_UI_PATH),
        preferences(dir.filePath("settings.ini")),
        engine({.libraryPath = FAKE_RAVLO_UI_PATH, .cacheFolder = dir.filePath("cache")},
               preferences),
        window(engine, onTop) {
    const QString suffix = QString::number(QRandomGenerator::global()->generate(), 16);
    sn = QStringLiteral("QUILLON%1").arg(suffix);
    code = QStringLiteral("Code%1").arg(suffix);
    writeFile("config.yaml", {});
    writeFile("deploy.yaml", relayDeployment(broker->url()));
    qputenv("STREAMHOP_DEPLOYMENT", dir.filePath("deploy.yaml").toUtf8());
    EXPECT_TRUE(engine.init());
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
  ~HomeDesktopLinkTest() override {
    window.closePreviewWindow();
    EXPECT_TRUE(test::waitUntil([&] { return !window.windowOpened(); }));
    qunsetenv("STREAMHOP_DEPLOYMENT");
    if (HasFailure() && peer) std::cerr << "--- peer ---\n" << peer->log().toStdString() << "\n";
  }

  void writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QStringList pushes() const {
    QStringList found;
    for (const QString& line : fake.calls()) {
      if (line.contains(" apiPush")) found.append(line.section(' ', 1));
    }
    return found;
  }

  static inline std::unique_ptr<streamhop::test::MosquittoBroker> broker;
  QTemporaryDir dir;
  FakeViewer fake;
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
  std::unique_ptr<streamhop::test::ScannerPeer> peer;
  std::unique_ptr<HomeDesktopController> home;
};

TEST_F(HomeDesktopLinkTest, FramesOnTheDataChannelReachTheViewerAndTheRelayEndsWithTheWindow) {
  peer = std::make_unique<streamhop::test::ScannerPeer>(broker->port(), sn, code);
  ASSERT_TRUE(peer->start()) << peer->log().toStdString();
  home->switchConnectMode(ConnectMode::link);
  home->setSerialText(sn);
  home->setCodeText(code);
  test::await(home->runStartPreview());
  ASSERT_TRUE(snackbar.shown.isEmpty()) << snackbar.shown.join(';').toStdString();
  ASSERT_TRUE(home->windowOpened());
  ASSERT_FALSE(peer->waitLine("channel open", 1, 30s).isEmpty());
  ASSERT_TRUE(test::waitUntil([&] { return home->hasRelayConnection(); }, test::longWait));

  const QByteArray stream = payloads::relayFrame(2, QByteArray(40, '\x07')) +
                            payloads::relayFrame(0, QByteArray(24, '\x03')) +
                            payloads::relayFrame(2, QByteArray(40, '\x09'));
  writeFile("frames.bin", stream);
  // Messages of 5 bytes: every frame arrives cut.
  peer->command(QStringLiteral("sendfile %1 5").arg(dir.filePath("frames.bin")));
  ASSERT_FALSE(peer->waitLine("sent").isEmpty());
  ASSERT_TRUE(test::waitUntil([&] { return pushes().size() == 3; }, test::longWait))
      << pushes().join(';').toStdString();
  EXPECT_EQ(pushes(),
            (QStringList{"apiPushPoseData 40 7", "apiPushCloudData 24 3", "apiPushPoseData 40 9"}));
  EXPECT_EQ(home->bytesReceived(), stream.size());

  window.closePreviewWindow();
  ASSERT_TRUE(test::waitUntil([&] { return !window.windowOpened(); }));
  EXPECT_FALSE(home->hasRelayConnection());
  EXPECT_TRUE(test::waitUntil([&] { return !home->isRelayRunning(); }));
}

}  // namespace
}  // namespace veyrun
