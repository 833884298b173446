// The LAN panel end to end under Xvfb: the emulator streams composed frames on its data
// port, the panel's Connect opens the real viewer window, and the window shows the points.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include <QTemporaryDir>

#include "BuildPath.h"
#include "HomePageWorld.h"
#include "QtEnvelopes.h"
#include "ScannerEmulator.h"
#include "ScannerPayloads.h"
#include "slam/helper/HttpServerManager.h"
#include "slam/helper/SlamDataHelper.h"
#include "support/TestTimeout.h"
#include "support/XwdGrab.h"

namespace veyrun {
namespace {

using emulator::DataPort;
using namespace std::chrono_literals;

// A composed frame at `at` with a small grid of white points around it.
QByteArray framePayload(const Point3D& at) {
  // The grid has 41 by 41 points, 1681 in all, 0.05 apart. It reaches 1.0 to each side of the
  // centre in x and y and is flat in z.
  std::vector<payloads::ColouredPoint> points;
  for (int i = -20; i <= 20; ++i) {
    for (int j = -20; j <= 20; ++j) {
      points.push_back({.x = static_cast<float>(at.x + i * 0.05),
                        .y = static_cast<float>(at.y + j * 0.05),
                        .z = static_cast<float>(at.z),
                        .intensity = 255,
                        .red = 255,
                        .green = 255,
                        .blue = 255});
    }
  }
  // The pose is the centre of the grid, so the viewer's current position tells which frame it has
  // taken in.
  const payloads::Pose pose{.x = at.x, .y = at.y, .z = at.z};
  return payloads::toQByteArray(payloads::composedFrame(pose, points));
}

TEST(HomeLanViewerTest, ConnectOpensTheViewerWhichShowsTheStreamedFrames) {
  QTemporaryDir dir;
  emulator::ScannerEmulator scanner({.dataPorts = emulator::DataPortsConfig{0, 0, 0}});
  ASSERT_TRUE(scanner.start()) << scanner.errorString().toStdString();
  // The world wants its callback when it is built, while the helper needs the world's data client.
  // The pointer breaks this circle: it is set once the helper exists, and data that comes earlier
  // is dropped.
  SlamDataHelper* hub = nullptr;
  test::HomePageWorld world({
      .viewerLibrary = RAVLO_UI_PATH,
      .relayProgram = {},
      .folder = dir.path(),
      .scannerPort = scanner.port(),
      .dataPorts = {.pointCloud = scanner.dataPorts().port(DataPort::pointCloud),
                    .pose = scanner.dataPorts().port(DataPort::pose),
                    .frame = scanner.dataPorts().port(DataPort::frame)},
      .onReceivedTcpData =
          [&hub](SlamDataType type, const QByteArray& payload) {
            if (hub) hub->onReceivedTcpData(type, payload);
          },
  });
  HttpServerManager httpServers({.bindAddress = QHostAddress::LocalHost, .ephemeralPorts = true});
  SlamDataHelper helper(httpServers, world.dataClient(), {});
  hub = &helper;
  // The page does not listen to the helper itself, so its point cloud data is passed on to the
  // world's live stream. The subscription is held in a variable to keep it for the whole test.
  const Subscription toPage = helper.pointCloudStream().listen(
      [&](const SlamAlgData& data) { world.liveStream().add(data); });

  HomeDesktopPageState& page = world.page();
  page.initState();
  page.forwarding()->setAddress(QStringLiteral("127.0.0.1"));
  page.forwarding()->connect();
  // The window has to be open as soon as connect() returns, while the data port may take its time
  // and is waited for.
  EXPECT_TRUE(world.previewWindow().windowOpened());
  ASSERT_TRUE(test::waitUntil([&] { return page.forwarding()->pointCloudPortUp(); }));

  // The hub holds the first poses back and the viewer drops pushes until its window runs:
  // send a first frame until it shows, then more than ten in one go.
  const Point3D first{1.0, 1.0, 1.0};
  ASSERT_TRUE(test::waitUntil(
      [&] {
        // Each poll sends the frame again, but only once the previous one has gone out, so that
        // copies do not pile up in the queue.
        if (!scanner.dataPorts().server(DataPort::frame).isSending()) {
          scanner.dataPorts().sendPayloads(DataPort::frame, {framePayload(first)});
        }
        // Comparing exactly is fine here: 1.0 and the steps 0.25, 0.125 and 0.5 used below are
        // binary fractions without rounding error.
        return world.viewer().getCurrentPos() == first;
      },
      test::longWait))
      << world.viewer().getCurrentPos().toString().toStdString();
  QList<QByteArray> frames;
  Point3D last;
  // Each frame has its own position; the last one, for i = 12, is at (4.0, -0.5, 7.0).
  for (int i = 1; i <= 12; ++i) {
    last = {1.0 + i * 0.25, 1.0 - i * 0.125, 1.0 + i * 0.5};
    frames.append(framePayload(last));
  }
  // Chunks of 4096 bytes need not end where a frame ends, so the receiver has to put the frames
  // together again.
  scanner.dataPorts().sendPayloads(DataPort::frame, frames, {.chunkSize = 4096});
  // Only the last position is waited for; the viewer may pass through the others unseen.
  EXPECT_TRUE(
      test::waitUntil([&] { return world.viewer().getCurrentPos() == last; }, test::longWait))
      << world.viewer().getCurrentPos().toString().toStdString();

  std::optional<QString> window;
  // The assignment inside the condition is intended: it keeps the id from the poll that found the
  // window.
  ASSERT_TRUE(test::waitUntil([&] { return (window = test::largeWindowId()).has_value(); }));
  std::optional<qsizetype> shown;
  EXPECT_TRUE(test::waitUntil(
      [&] {
        // A grab without a result counts as not yet shown and is tried again. In the messages it
        // appears as -1, which sets it apart from a window with 0 such pixels.
        shown = test::foregroundPixels(*window);
        return shown && *shown > 100;
      },
      test::longWait))
      << "pixels unlike the background: " << shown.value_or(-1);
  // The check above is not fatal, so the count also reaches the test report when it fails.
  RecordProperty("foregroundPixels", std::to_string(shown.value_or(-1)));

  // Disconnecting also has to close the viewer window, which may happen after the task is done.
  test::await(page.forwarding()->disconnectAsync());
  EXPECT_TRUE(test::waitUntil([&] { return !world.previewWindow().windowOpened(); }));
}

}  // namespace
}  // namespace veyrun
