// The camera test page's calls against the pellar emulator: the log newest first, the labels,
// the close-detection sequence and its toasts, and nothing sent without a first-generation
// current scanner.
#include "DiagnosticsFixture.h"
#include "slam/controllers/SlamMixin.h"
#include "ui/debug/TestCameraController.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

// The page works through the mixin, which takes its device from the repository. Tests that need
// answers call usePellar first; the last test depends on leaving it out.
class TestCameraTest : public test::DiagnosticsFixture {
 protected:
  void SetUp() override {
    test::DiagnosticsFixture::SetUp();
    mixin = std::make_unique<SlamMixin>(*repository);
    page = std::make_unique<TestCameraController>(*mixin, toastService);
  }
  void TearDown() override {
    page.reset();
    mixin.reset();
    test::DiagnosticsFixture::TearDown();
  }
  // ASSERT_EQ needs a void function and ends only this helper, so a test would run on after a
  // failure here. The check makes sure that the mixin follows the repository's current device.
  void usePellar() {
    pellar = storedPellar();
    repository->setCurrentDevice(pellar);
    ASSERT_EQ(mixin->device(), pellar);
  }
  // Gives the query part of each settings request from position `from` on, so callers take the
  // request count before they act. A target ending in "?workWithoutCamera=1" yields
  // "workWithoutCamera=1".
  [[nodiscard]] QStringList detectionWrites(std::size_t from) const {
    QStringList all;
    for (const QString& target : targetsOf(emulator, "/slam/set_optional_settings", from)) {
      all << target.section(u'?', 1);
    }
    return all;
  }

  std::unique_ptr<SlamMixin> mixin;
  std::unique_ptr<TestCameraController> page;
  std::shared_ptr<SlamDevice> pellar;
};

TEST_F(TestCameraTest, eachCallLogsItsLineNewestFirstAndSetsItsLabel) {
  usePellar();
  // Starting with the camera off makes the later openCamera a visible change.
  emulator.state().cameraOn = false;
  EXPECT_EQ(page->detectLabel(), "获取是否检测相机");
  EXPECT_EQ(page->cameraLabel(), "获取相机状态");
  await(page->openDetectCamera());
  // With detection opened the call gives false while the label reads true. The two run in opposite
  // senses here, so neither can stand in for the other.
  EXPECT_TRUE(await(page->getDetectState()) == false);
  EXPECT_EQ(page->detectLabel(), "获取是否检测相机：true");
  await(page->openCamera());
  EXPECT_TRUE(emulator.state().cameraOn);
  const auto on = await(page->getCameraState());
  EXPECT_EQ(on, std::optional<bool>(true));
  EXPECT_EQ(page->cameraLabel(), "获取相机状态: 打开");
  await(page->closeCamera());
  EXPECT_FALSE(emulator.state().cameraOn);
  const QStringList log = page->logLines();
  // Five calls give five lines in reverse: index 0 is the closeCamera made last, index 4 the
  // openDetectCamera made first.
  ASSERT_EQ(log.size(), 5);
  EXPECT_EQ(log.at(0), "关闭相机: 操作成功");
  EXPECT_EQ(log.at(1), "获取相机状态: 打开");
  EXPECT_EQ(log.at(2), "打开相机: 操作成功");
  // Only the start is compared. The brace shows that settings came back, where a page without a
  // usable scanner logs null.
  EXPECT_TRUE(log.at(3).startsWith("获取可选参数: {")) << log.at(3).toStdString();
  EXPECT_EQ(log.at(4), "打开检测相机: true");
}

TEST_F(TestCameraTest, theCloseDetectionTestWithTheCameraOffStopsAfterTwoLines) {
  usePellar();
  emulator.state().cameraOn = false;
  // Marks where this test's own traffic begins, so that earlier requests are not taken for writes
  // of the sequence.
  const auto from = emulator.requests().size();
  page->press(6);
  // This wait ends as soon as two lines exist, even if more would follow. The pause after it gives
  // a third line time to appear before the exact count is checked.
  ASSERT_TRUE(test::waitUntil([&] { return page->logLines().size() >= 2; }, test::longWait));
  QTest::qWait(300);
  EXPECT_EQ(page->logLines().size(), 2);
  EXPECT_EQ(page->logLines().at(0), "获取相机状态: 关闭");
  EXPECT_TRUE(detectionWrites(from).isEmpty());
  EXPECT_TRUE(toastsShown.isEmpty());
}

TEST_F(TestCameraTest, bothTestButtonsCloseTheDetectionTwiceAndEndWithTheLongToast) {
  usePellar();
  // Both buttons run on the same page and its log keeps growing, so each round clears the toasts
  // and measures from its own starting counts. The camera is switched on each time because the
  // sequence stops early when it is off.
  for (const int button : {6, 7}) {
    emulator.state().cameraOn = true;
    toastsShown.clear();
    const auto from = emulator.requests().size();
    const auto before = page->logLines().size();
    page->press(button);
    // The toast marks the end of the sequence: once it shows, both writes and all the log lines
    // must already be there, and they are checked without another wait.
    ASSERT_TRUE(test::waitUntil([&] { return !toastsShown.isEmpty(); }, test::longWait)) << button;
    EXPECT_EQ(toastsShown, QStringList{"关闭检测相机成功! 请重启设备"}) << button;
    EXPECT_TRUE(toastService.toastVisible());
    EXPECT_EQ(detectionWrites(from).size(), 2) << button;
    for (const QString& query : detectionWrites(from)) {
      // Closing the detection is sent as the value 1, and both writes must carry it.
      EXPECT_TRUE(query.contains("workWithoutCamera=1")) << query.toStdString();
    }
    // Each round adds five lines, so the log goes from 0 to 5 and then to 10.
    EXPECT_EQ(page->logLines().size(), before + 5) << button;
    EXPECT_EQ(page->logLines().first(), "关闭检测相机成功! 请重启设备");
  }
}

TEST_F(TestCameraTest, aRefusedCloseShowsTheShortToastThenTheFailureMessage) {
  usePellar();
  emulator.state().cameraOn = true;
  script("/slam/set_optional_settings", refused("no"));
  page->press(6);
  // Two toasts are expected, so waiting for the first would compare the list too early. The later
  // one is also the newest log line.
  ASSERT_TRUE(test::waitUntil([&] { return toastsShown.size() >= 2; }, test::longWait));
  EXPECT_EQ(toastsShown, (QStringList{"关闭失败", "关闭检测相机失败"}));
  EXPECT_EQ(page->logLines().first(), "关闭检测相机失败");
}

TEST_F(TestCameraTest, withoutAFirstGenerationScannerNothingIsSentAndTheLogSaysSo) {
  // The first round has no current scanner and the second a sorvik; the page must treat both
  // alike.
  for (const bool secondGeneration : {false, true}) {
    if (secondGeneration) repository->setCurrentDevice(storedSorvik());
    const auto pellarFrom = emulator.requests().size();
    const auto sorvikFrom = sorvik.requests().size();
    const auto before = page->logLines().size();
    await(page->getDetectState());
    await(page->openDetectCamera());
    await(page->getCameraState());
    await(page->openCamera());
    // New lines go to the front, so the first size minus `before` entries belong to this round:
    // with 4 lines before and 8 now, the first 4.
    const QStringList log = page->logLines().mid(0, page->logLines().size() - before);
    // In reverse order of the calls. An unknown camera state is logged as 关闭, the same word as for
    // a camera that is off, while the optional settings show null.
    EXPECT_EQ(log, (QStringList{"打开相机: 操作失败", "获取相机状态: 关闭", "打开检测相机: null",
                                "获取可选参数: null"}));
    EXPECT_EQ(page->detectLabel(), "获取是否检测相机：false");
    EXPECT_EQ(emulator.requests().size(), pellarFrom);
    QStringList camera;
    // A current sorvik may get other requests, so only paths about the camera or the optional
    // settings count against the page. The pellar must get none at all.
    for (std::size_t i = sorvikFrom; i < sorvik.requests().size(); ++i) {
      const QString path = sorvik.requests()[i].path();
      if (path.contains("camera") || path.contains("optional")) camera << path;
    }
    EXPECT_TRUE(camera.isEmpty()) << camera.join(',').toStdString();
  }
}

}  // namespace
}  // namespace veyrun
