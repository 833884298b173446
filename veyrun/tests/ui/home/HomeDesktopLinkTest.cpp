// "Link" end to end: the real relay, a local mosquitto and the aiortc scanner peer. Runs in a
// network namespace of its own (streamhop/tests/support/in-netns), so ICE stays inside it.
#include <gtest/gtest.h>

#include <QFile>
#include <QHostAddress>
#include <QUdpSocket>

#include "BuildPath.h"
#include "QtEnvelopes.h"
#include "generated/ravlo/FakeViewer.h"
#include "support/TestTimeout.h"
#include "ui/home/HomeDesktopController.h"
#include "ui/home/HomeDesktopLinkFixture.h"
#include "ui/home/RelayTrouble.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using testing::FakeViewer;

class HomeDesktopLinkTest : public test::HomeDesktopLinkFixture {
 protected:
  explicit HomeDesktopLinkTest(bool onTheSuitesBroker = true)
      : HomeDesktopLinkFixture(FAKE_RAVLO_UI_PATH), fake(FAKE_RAVLO_UI_PATH) {
    EXPECT_TRUE(engine.init());
    if (onTheSuitesBroker) startHomeOnRelay();
  }
  ~HomeDesktopLinkTest() override { endLink(); }

  QStringList pushes() const {
    QStringList found;
    for (const QString& line : fake.calls()) {
      if (line.contains(" apiPush")) found.append(line.section(' ', 1));
    }
    return found;
  }

  FakeViewer fake;
};

TEST_F(HomeDesktopLinkTest, FramesOnTheDataChannelReachTheViewerAndTheRelayEndsWithTheWindow) {
  ASSERT_NO_FATAL_FAILURE(startLinkPreview());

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

// The Link status line while the relay cannot link: what is wrong, in the user's language, as
// soon as the relay tells it, and again each time that changes while it keeps trying.
class HomeDesktopLinkTroubleTest : public HomeDesktopLinkTest {
 protected:
  HomeDesktopLinkTroubleTest() : HomeDesktopLinkTest(false) {}

  // The preview started in Link mode; the link itself is not awaited.
  void startLink() {
    home->switchConnectMode(ConnectMode::link);
    home->setSerialText(sn);
    home->setCodeText(code);
    test::await(home->runStartPreview());
    ASSERT_TRUE(home->windowOpened()) << snackbar.shown.join(';').toStdString();
  }
  // The offer waits 5 s for its answer before the relay gives up on it.
  [[nodiscard]] bool statusBecomes(RelayTrouble trouble,
                                   std::chrono::milliseconds limit = test::longWait) {
    const QString text = relayTroubleText(trouble);
    const bool shown = test::waitUntil([&] { return home->linkStatusText() == text; }, limit);
    EXPECT_TRUE(shown) << "shown: " << home->linkStatusText().toStdString()
                       << "\nwanted: " << text.toStdString();
    return shown;
  }
};

TEST_F(HomeDesktopLinkTroubleTest, noBrokerThenTheBrokerUpWithNoScannerBehindIt) {
  streamhop::test::MosquittoBroker later;
  startHomeOnRelay(later.url());
  ASSERT_NO_FATAL_FAILURE(startLink());
  ASSERT_TRUE(statusBecomes(RelayTrouble::brokerUnreachable));
  ASSERT_TRUE(later.start());
  EXPECT_TRUE(statusBecomes(RelayTrouble::scannerSilent, 3 * test::longWait));
  EXPECT_TRUE(home->isRelayRunning());
}

TEST_F(HomeDesktopLinkTroubleTest, aBrokerThatRefusesTheRelay) {
  streamhop::test::MosquittoBroker refusing(
      streamhop::test::MosquittoBroker::Account{"orvel", "secretpw"});
  ASSERT_TRUE(refusing.start());
  startHomeOnRelay(refusing.url());
  ASSERT_NO_FATAL_FAILURE(startLink());
  EXPECT_TRUE(statusBecomes(RelayTrouble::brokerRefused));
  EXPECT_TRUE(home->isRelayRunning());
}

TEST_F(HomeDesktopLinkTroubleTest, aScannerThatNeverAnswers) {
  startHomeOnRelay();
  ASSERT_NO_FATAL_FAILURE(startLink());
  EXPECT_TRUE(statusBecomes(RelayTrouble::scannerSilent, 3 * test::longWait));
  EXPECT_TRUE(home->isRelayRunning());
}

// The relay's video side takes UDP 127.0.0.1:5000, which this test's own network namespace
// holds for itself; once it is free the link comes up.
TEST_F(HomeDesktopLinkTroubleTest, theRelaysLocalPortTakenThenFreed) {
  auto taken = std::make_unique<QUdpSocket>();
  ASSERT_TRUE(taken->bind(QHostAddress::LocalHost, 5000, QAbstractSocket::DontShareAddress));
  startHomeOnRelay();
  peer = std::make_unique<streamhop::test::ScannerPeer>(broker->port(), sn, code);
  ASSERT_TRUE(peer->start()) << peer->log().toStdString();
  ASSERT_NO_FATAL_FAILURE(startLink());
  ASSERT_TRUE(statusBecomes(RelayTrouble::localPortBusy, 3 * test::longWait));
  taken.reset();
  EXPECT_TRUE(
      test::waitUntil([&] { return home->linkStatusText() == HomeDesktopController::linkUpText; },
                      3 * test::longWait))
      << home->linkStatusText().toStdString();
}

}  // namespace
}  // namespace veyrun
