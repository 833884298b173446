// The LAN road end to end: the emulator's data ports, the TCP client, the hub and the real
// viewer library in a window (under Xvfb).
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "QtEnvelopes.h"
#include "ScannerEmulator.h"
#include "ScannerPayloads.h"
#include "app/Preferences.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "slam/helper/HttpServerManager.h"
#include "slam/helper/SlamDataHelper.h"
#include "slam/src/protocol/SlamCloudPointDataClient.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using emulator::DataPort;

// The span only views the local pose, so the payload bytes are built before this function returns.
QByteArray poseAt(const Point3D& at) {
  const payloads::Pose pose{.x = at.x, .y = at.y, .z = at.z};
  return payloads::toQByteArray(payloads::poses(std::span(&pose, 1)));
}

TEST(SlamDataHelperViewerTest, emulatorPosesReachTheViewerThroughTheLanClient) {
  test::TempFolders folders;
  // Port 0 lets the system pick a free port for each data stream, so the real numbers exist only
  // once the emulator has started. They are read back below, which is why the settings come after
  // start().
  emulator::ScannerEmulator scanner({.dataPorts = emulator::DataPortsConfig{0, 0, 0}});
  ASSERT_TRUE(scanner.start()) << scanner.errorString().toStdString();

  SlamCloudPointDataSettings settings;
  settings.ports = {.pointCloud = scanner.dataPorts().port(DataPort::pointCloud),
                    .pose = scanner.dataPorts().port(DataPort::pose),
                    .frame = scanner.dataPorts().port(DataPort::frame)};
  // Holds a reference to the local folders object, which is declared before the client and so
  // outlives it.
  settings.documentsFolder = [&] { return folders.get().documents; };
  SlamCloudPointDataClient client(std::move(settings));
  HttpServerManager httpServers({.bindAddress = QHostAddress::LocalHost, .ephemeralPorts = true});
  SlamDataHelper helper(httpServers, client, {});
  client.setPayloadCallback([&](SlamDataType type, const QByteArray& payload) {
    helper.onReceivedTcpData(type, payload);
  });

  QTemporaryDir dir;
  Preferences preferences(dir.filePath("settings.ini"));
  CloudEnginManager manager({.libraryPath = RAVLO_UI_PATH, .cacheFolder = dir.filePath("cache")},
                            preferences);
  ASSERT_TRUE(manager.init());
  const Subscription toViewer = helper.pointCloudStream().listen(
      [&](const SlamAlgData& data) { (void)manager.pushData(data); });
  // The task is kept rather than awaited here, because it finishes only after the window closes.
  // It is awaited after closeWindow() at the end.
  QCoro::Task<ViewerResult<void>> preview = manager.openPreview();

  client.connect("127.0.0.1");
  ASSERT_TRUE(test::waitUntil([&] { return client.isPoseConnected(); }));
  // The hub holds the first poses back and the viewer drops pushes until its window runs:
  // send a first pose until it shows, then the stream once.
  const Point3D first{1.0, 1.0, 1.0};
  // The condition also acts: each poll sends the pose again unless the previous send is still
  // running, so sends never overlap.
  const bool running = test::waitUntil(
      [&] {
        if (!scanner.dataPorts().server(DataPort::pose).isSending()) {
          scanner.dataPorts().sendPayloads(DataPort::pose, {poseAt(first)});
        }
        return manager.getCurrentPos() == first;
      },
      test::longWait);
  ASSERT_TRUE(running) << manager.getCurrentPos().toString().toStdString();
  // The coordinates are exact in binary, so they can be compared with plain equality. The pose
  // sent before it differs, so only arrival of the second one ends the wait.
  const Point3D last{4.0, -3.0, 2.5};
  // Chunks of seven bytes split a pose, so the client has to join the pieces before it can pass
  // one on.
  scanner.dataPorts().sendPayloads(DataPort::pose, {poseAt({-1.0, 0.5, 9.0}), poseAt(last)},
                                   {.chunkSize = 7});
  EXPECT_TRUE(test::waitUntil([&] { return manager.getCurrentPos() == last; }, test::longWait))
      << manager.getCurrentPos().toString().toStdString();

  ASSERT_TRUE(manager.closeWindow());
  EXPECT_TRUE(test::await(std::move(preview)));
  client.disconnect();
}

}  // namespace
}  // namespace veyrun
