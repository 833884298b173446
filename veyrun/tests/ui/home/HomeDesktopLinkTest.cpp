// "Link" end to end: the real relay, a local mosquitto and the aiortc scanner peer. Runs in a
// network namespace of its own (streamhop/tests/support/in-netns), so ICE stays inside it.
#include <gtest/gtest.h>

#include <QFile>

#include "BuildPath.h"
#include "QtEnvelopes.h"
#include "generated/ravlo/FakeViewer.h"
#include "support/TestTimeout.h"
#include "ui/home/HomeDesktopController.h"
#include "ui/home/HomeDesktopLinkFixture.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using testing::FakeViewer;

class HomeDesktopLinkTest : public test::HomeDesktopLinkFixture {
 protected:
  HomeDesktopLinkTest() : HomeDesktopLinkFixture(FAKE_RAVLO_UI_PATH), fake(FAKE_RAVLO_UI_PATH) {
    EXPECT_TRUE(engine.init());
    startHomeOnRelay();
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

}  // namespace
}  // namespace veyrun
