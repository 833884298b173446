// The facade driving the real viewer library in a real window (under Xvfb).
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "BuildPath.h"
#include "QtEnvelopes.h"
#include "ScannerPayloads.h"
#include "app/Preferences.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

QByteArray posePayload(double x, double y, double z) {
  const payloads::Pose pose{.x = x, .y = y, .z = z};
  const payloads::Bytes bytes = payloads::poses(std::span(&pose, 1));
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

TEST(CloudEnginManagerViewerTest, RelayFramesReachTheWindowAndItClosesOnRequest) {
  QTemporaryDir dir;
  Preferences preferences(dir.filePath("settings.ini"));
  CloudEnginManager manager({.libraryPath = RAVLO_UI_PATH, .cacheFolder = dir.filePath("cache")},
                            preferences);
  ASSERT_TRUE(manager.init());
  QCoro::Task<ViewerResult<void>> preview = manager.openPreview();
  // Pushes are dropped until the window runs: send a first pose until it shows, then the
  // stream once; the position must end at the stream's last pose.
  const Point3D first{1.0, 1.0, 1.0};
  const bool running = test::waitUntil(
      [&] {
        (void)manager.decodeData(payloads::relayFrame(2, posePayload(first.x, first.y, first.z)));
        return manager.getCurrentPos() == first;
      },
      test::longWait);
  ASSERT_TRUE(running) << manager.getCurrentPos().toString().toStdString();
  const Point3D last{4.0, -3.0, 2.5};
  ASSERT_TRUE(manager.decodeData(payloads::relayFrame(2, posePayload(-1.0, 0.5, 9.0)) +
                                 payloads::relayFrame(2, posePayload(last.x, last.y, last.z))));
  EXPECT_TRUE(test::waitUntil([&] { return manager.getCurrentPos() == last; }, test::longWait))
      << manager.getCurrentPos().toString().toStdString();
  ASSERT_TRUE(manager.closeWindow());
  EXPECT_TRUE(test::await(std::move(preview)));
}

}  // namespace
}  // namespace veyrun
