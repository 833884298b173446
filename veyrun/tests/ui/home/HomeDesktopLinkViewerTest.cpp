// "Link" end to end into the real viewer: the real relay, a local mosquitto, the aiortc scanner
// peer and the viewer library in a window. Runs under Xvfb inside a network namespace of its
// own (streamhop/tests/support/in-netns), so ICE stays inside it.
#include <unistd.h>

#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "BuildPath.h"
#include "QtEnvelopes.h"
#include "ScannerPayloads.h"
#include "support/TestTimeout.h"
#include "support/X11CloseRequest.h"
#include "ui/home/HomeDesktopController.h"
#include "ui/home/HomeDesktopLinkFixture.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::longWait;
using test::waitUntil;

// The title the viewer library gives its window.
constexpr auto viewerTitle = "Orvel point cloud renderer v1.0";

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

class HomeDesktopLinkViewerTest : public test::HomeDesktopLinkFixture {
 protected:
  HomeDesktopLinkViewerTest() : HomeDesktopLinkFixture(RAVLO_UI_PATH) {}

  void SetUp() override {
    ASSERT_TRUE(engine.init());
    startHomeOnRelay();
  }
  void TearDown() override {
    endLink();
    home.reset();
  }

  // Has the peer send the bytes on "data" in messages of `chunk` bytes and waits until it has.
  [[nodiscard]] bool send(const QByteArray& bytes, int chunk) {
    const QString name = QStringLiteral("frames-%1.bin").arg(sends);
    writeFile(name, bytes);
    peer->command(QStringLiteral("sendfile %1 %2").arg(dir.filePath(name)).arg(chunk));
    ++sends;
    return !peer->waitLine("sent", sends).isEmpty();
  }

  int sends = 0;
};

TEST_F(HomeDesktopLinkViewerTest, DataChannelPosesMoveTheViewerAndClosingItEndsTheRelay) {
  ASSERT_NO_FATAL_FAILURE(startLinkPreview());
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
