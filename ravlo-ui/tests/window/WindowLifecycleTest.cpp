/*
 * Runs the viewer's exported functions against a live window and checks the outcome through
 * getters, captured stdout and the shared viewerState(). A WindowRunner keeps the window up for
 * its own scope, so where a test declares it decides which calls meet a running window. Pushed
 * bytes end up in g_queuePc, the trajectory and the current position; the path, the view and
 * g_mapOOCCloud each have a mutex that the tests hold while touching them directly. Work left to
 * the window's own frames finishes later and is awaited with waitUntil. Fake managers and
 * recorders come in through factories set before the window opens and cleared at the end of the
 * test.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>
#include <thread>
#include <vector>

#include "ScannerPayloads.h"
#include "app/ViewerSeams.h"
#include "app/ViewerState.h"
#include "app/WindowKit.h"
#include "include/ravlo_ui.h"
#include "support/FrameGrabber.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"
#include "support/TestPcManager.h"
#include "support/WindowRunner.h"

// Each test runs in a process of its own under its own Xvfb display.
namespace ravlo {
namespace {

using testing::StdoutCapture;
using testing::waitUntil;
using testing::WindowRunner;
using veyrun::payloads::Bytes;

// The newline that ends the text adds no empty last line: "a\nb\n" gives two entries and empty
// text gives none. Tests can therefore use the size as the number of printed lines.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Takes pathMutex for the read. A path cloud that does not exist counts as 0 points, so callers
// need no null check.
std::size_t pathPoints() {
  const std::lock_guard lock(viewerState().pathMutex);
  return viewerState().path.g_pPathCloud ? viewerState().path.g_pPathCloud->size() : 0;
}

Vec3 currentPos() {
  float x = 0;
  float y = 0;
  float z = 0;
  apiGetCurrentPos(&x, &y, &z);
  return {x, y, z};
}

// Takes the size from the buffer itself, so the two always agree. Tests that need a null pointer
// or a false size call the api function directly.
bool push(bool (*api)(const uint8_t*, int32_t), const Bytes& bytes) {
  return api(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

TEST(WindowLifecycleTest, LogsInitialisationAndCleanupInOrder) {
  StdoutCapture capture;
  {
    // The inner scope ends the window before capture.stop(), otherwise the cleanup lines would be
    // missing from the text.
    WindowRunner window;
    ASSERT_TRUE(window.isUp());
    EXPECT_EQ(apiGetMarkPointSize(), 20.0f);
  }
  // Still inside the capture: the list below ends with "apiOpenWindow end", so a push refused for
  // want of a window must also print nothing.
  EXPECT_FALSE(testing::pushPose(1, 1, 1));
  const std::vector<std::string> lines = linesOf(capture.stop());
  // The order is part of the check: the three threads are joined before anything is released, and
  // the clouds and the queue go before the vertex buffers.
  const std::vector<std::string> expected{"apiOpenWindow",
                                          "SOKOL init",
                                          "SOKOL init end",
                                          "SOKOL cleanup",
                                          "ThreadProcessRecvCloudData join",
                                          "ThreadCommonDataCheck join",
                                          "ThreadOOCSearchResultCheck join",
                                          "PcManager release",
                                          "g_pCurCloud release",
                                          "g_pPathCloud release",
                                          "g_pMarkPoints release",
                                          "g_queuePc release",
                                          "g_statePathCloud.vbuf release",
                                          "g_stateGlobalCloud.vbuf release",
                                          "g_stateTmpCloud.vbuf release",
                                          "g_vecStateSearchCloud.vbuf release",
                                          "g_stateMarkCloud.vbuf release",
                                          "apiOpenWindow end"};
  // Cache-path lines come between the init lines; compare the rest in order.
  std::vector<std::string> filtered;
  for (const std::string& line : lines) {
    // With a start position of 0, rfind matches only at the beginning of the line, so this is a
    // prefix test.
    if (line.rfind("Set cache path", 0) != 0) {
      filtered.push_back(line);
    }
  }
  EXPECT_EQ(filtered, expected);
}

TEST(WindowLifecycleTest, CloseWithoutWindowDoesNotCloseTheNextOne) {
  apiCloseWindow();
  WindowRunner window;
  ASSERT_TRUE(window.isUp());
  // A close request left over from before the window opened would end its loop, so a grabbed frame
  // and an accepted pose show that none was kept.
  testing::FrameGrabber grabber;
  ASSERT_TRUE(grabber.nextFrame(10));
  EXPECT_TRUE(testing::pushPose(0, 0, 0));
}

TEST(WindowKitTest, QuitAskedBeforeTheLoopEndsTheRunBeforeItsFirstFrame) {
  WindowKit::requestQuit();
  int frames = 0;
  WindowDesc desc;
  desc.width = 64;
  desc.height = 64;
  desc.swapInterval = 0;
  desc.frame = [&frames] {
    // Bounded, so that a lost quit fails the test instead of hanging it.
    if (++frames == 100) WindowKit::requestQuit();
  };
  ASSERT_TRUE(WindowKit::run(desc));
  // Drops any request still standing after the run, so that it cannot reach a later one.
  WindowKit::clearQuit();
  EXPECT_EQ(frames, 0);
}

// The owner may close the window the moment it asked for it: the close must not be lost
// while the window is still being made.
TEST(WindowLifecycleTest, CloseWhileTheWindowIsBeingMadeEndsIt) {
  // Written by the opener thread and polled by this one, hence atomic.
  std::atomic<bool> ended{false};
  std::thread opener([&ended] {
    apiOpenWindow();
    ended = true;
  });
  // Waits for windowActive alone and not for a frame, so that the close below comes as early in
  // the window's life as the test can place it.
  ASSERT_TRUE(waitUntil([] { return viewerState().windowActive.load(); }));
  apiCloseWindow();
  const bool closed = waitUntil([&ended] { return ended.load(); });
  // If the first close was lost, this second one lets join() return. The test still fails, because
  // `closed` was settled before it.
  if (!closed) apiCloseWindow();
  opener.join();
  EXPECT_TRUE(closed);
  // Nothing of that close is left for the next window.
  WindowRunner next;
  ASSERT_TRUE(next.isUp());
  testing::FrameGrabber grabber;
  EXPECT_TRUE(grabber.nextFrame(10));
}

TEST(WindowLifecycleTest, SecondOpenReturnsAtOnceAndLeavesTheWindowRunning) {
  WindowRunner window;
  ASSERT_TRUE(window.isUp());
  StdoutCapture capture;
  // apiOpenWindow normally blocks until its window ends, so reaching the next line already shows
  // that this call opened none. It may print one line.
  apiOpenWindow();
  EXPECT_EQ(linesOf(capture.stop()).size(), 1u);
  EXPECT_TRUE(testing::pushPose(0, 0, 0));
}

TEST(WindowLifecycleTest, SecondWindowStartsWithEmptyDataAndTheDefaultCamera) {
  {
    // The first window leaves a pose, a mark, path points and a moved camera behind, so each of
    // these would show if it reached the second window.
    WindowRunner window;
    ASSERT_TRUE(window.isUp());
    ASSERT_TRUE(testing::pushPose(5, 0, 0));
    apiMarkCurrentPos(3);
    {
      const std::lock_guard lock(viewerState().viewMutex);
      viewerState().view.g_camera.eye = {1, 2, 3};
    }
    // The step from the origin to (5, 0, 0) is longer than one unit and adds one piece of 36
    // points.
    ASSERT_EQ(pathPoints(), 36u);
  }
  // Set while no window is up. Unlike the camera, the point size is a setting of the caller and
  // must survive the start of the next window.
  apiSetPointSize(4.0f);
  WindowRunner second;
  ASSERT_TRUE(second.isUp());
  EXPECT_EQ(pathPoints(), 0u);
  // Starts at a value other than 0, so the check below proves that the call wrote the count. The
  // pointer must not be null even when there are no marks.
  std::uint32_t count = 9;
  ASSERT_NE(apiGetMarkPoints(&count), nullptr);
  EXPECT_EQ(count, 0u);
  // Declared after `second`, so the lock is released before the window is torn down.
  const std::lock_guard lock(viewerState().viewMutex);
  EXPECT_EQ(viewerState().view.g_camera.eye, (Vec3{0, 0, 150}));
  EXPECT_EQ(apiGetPointSize(), 4.0f);
}

// One push that must be refused: the function, the bytes, the size claimed for them and the single
// line expected on stdout. The claimed size may differ from the real one, as in rawNegative, which
// passes 28 bytes as -28.
struct BadPushRow {
  const char* name;
  bool (*api)(const uint8_t*, int32_t);
  Bytes payload;
  std::int32_t sizeOverride;  // 0 keeps the payload's size
  const char* line;
};

class BadPushTest : public ::testing::TestWithParam<BadPushRow> {};

TEST_P(BadPushTest, FailsWithItsLineAndChangesNothing) {
  WindowRunner window;
  ASSERT_TRUE(window.isUp());
  // A known position other than the origin, so a payload that is refused but partly applied would
  // show. The mismatched compose frame, for instance, carries x = 99.
  ASSERT_TRUE(testing::pushPose(3, 4, 5));
  const std::size_t queued = viewerState().g_queuePc.size();
  const BadPushRow& row = GetParam();
  // Since 0 stands for the payload's own size, a row cannot claim a size of 0 through the
  // override.
  const std::int32_t size =
      row.sizeOverride != 0 ? row.sizeOverride : static_cast<std::int32_t>(row.payload.size());
  StdoutCapture capture;
  EXPECT_FALSE(row.api(row.payload.data(), size));
  // Compares the whole output, so a second line fails the test as much as a wrong one.
  EXPECT_EQ(capture.stop(), std::string(row.line) + "\n");
  EXPECT_EQ(viewerState().g_queuePc.size(), queued);
  EXPECT_EQ(currentPos(), (Vec3{3, 4, 5}));
}

// These texts are compared character for character with stdout, spelling included, so they must
// change together with the messages the viewer prints.
const char* cloudLine = "Decode cloud data fail, please check the soruce data";
const char* dracoLine = "Draco decode cloud data fail, please check the soruce data";
const char* poseLine = "Decode pose data fail, please check the soruce data";
const char* composeLine = "Decode compose data fail, please check the soruce data";

// The pose has x = 99 so that an applied frame can be told from the current position. The points
// are value-initialised and the extra bytes are zero; `declared` is nullopt for the frames that
// are meant to succeed.
Bytes composed(std::size_t points, std::size_t extra, std::optional<std::uint32_t> declared) {
  veyrun::payloads::Pose pose;
  pose.x = 99;
  const std::vector<veyrun::payloads::ColouredPoint> cloud(points);
  return veyrun::payloads::composedFrame(pose, cloud, Bytes(extra, 0), declared);
}

// Sizes sit next to accepted ones: a raw push of 28 bytes succeeds in
// GoodPushesQueueCloudsAndApplyPoses, while 29 must fail here. The row name becomes part of the
// test name, so it has to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Payloads, BadPushTest,
    ::testing::Values(
        BadPushRow{"rawEmpty", apiPushCloudData, Bytes(1, 0), -1, cloudLine},
        BadPushRow{"rawHeaderOnly", apiPushCloudData, Bytes(16, 0), 0, cloudLine},
        BadPushRow{"raw29", apiPushCloudData, Bytes(29, 0), 0, cloudLine},
        BadPushRow{"rawNegative", apiPushCloudData, Bytes(28, 0), -28, cloudLine},
        BadPushRow{"dracoGarbage", apiPushCompressCloudData, Bytes(64, 0x5A), 0, dracoLine},
        BadPushRow{"draco16", apiPushCompressCloudData, Bytes(16, 0), 0, dracoLine},
        BadPushRow{"pose39", apiPushPoseData, Bytes(39, 0), 0, poseLine},
        BadPushRow{"composeShort", apiPushComposeData, Bytes(69, 0), 0, composeLine},
        BadPushRow{"composeMismatch", apiPushComposeData, composed(1, 15, 32u), 0, composeLine}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowPushTest, NullBufferAndEmptyPoseFail) {
  WindowRunner window;
  ASSERT_TRUE(window.isUp());
  StdoutCapture capture;
  // 28 bytes are accepted from a real buffer, so only the null pointer can be the cause of this
  // refusal. Each of the four calls prints one line, in call order.
  EXPECT_FALSE(apiPushCloudData(nullptr, 28));
  EXPECT_FALSE(apiPushPoseData(nullptr, 40));
  EXPECT_FALSE(apiPushPoseData(nullptr, 0));
  EXPECT_FALSE(apiPushComposeData(nullptr, 70));
  EXPECT_EQ(linesOf(capture.stop()),
            (std::vector<std::string>{cloudLine, poseLine, poseLine, composeLine}));
}

TEST(WindowPushTest, GoodPushesQueueCloudsAndApplyPoses) {
  WindowRunner window;
  ASSERT_TRUE(window.isUp());
  // Later sizes are compared with this one, so the test does not depend on what the queue holds at
  // the start.
  const std::size_t before = viewerState().g_queuePc.size();
  EXPECT_TRUE(push(apiPushCloudData, Bytes(28, 0)));
  EXPECT_EQ(viewerState().g_queuePc.size(), before + 1);

  // Two poses in one push: the last one gives the current position, so the result is (7, 8, 9) and
  // not x = 50.
  std::vector<veyrun::payloads::Pose> two(2);
  two[0].x = 50;
  two[1].x = 7;
  two[1].y = 8;
  two[1].z = 9;
  EXPECT_TRUE(push(apiPushPoseData, veyrun::payloads::poses(two)));
  EXPECT_EQ(currentPos(), (Vec3{7, 8, 9}));

  // A frame without points is still valid: its pose is applied and it adds a cloud to the queue,
  // which makes two with the raw push above. The pose push added none.
  EXPECT_TRUE(push(apiPushComposeData, composed(0, 0, std::nullopt)));
  EXPECT_EQ(currentPos(), (Vec3{99, 0, 0}));
  EXPECT_EQ(viewerState().g_queuePc.size(), before + 2);
  EXPECT_TRUE(push(apiPushComposeData, composed(2, 8, std::nullopt)));
}

TEST(WindowPushTest, FullQueueKeepsTheNewest127) {
  WindowRunner window;
  ASSERT_TRUE(window.isUp());
  // Each cloud carries its number in x, from 0 to 127. With 128 pushes and room for 127, cloud 0
  // is dropped and the oldest one left has x = 1.
  for (int i = 0; i < 128; ++i) {
    const std::vector<veyrun::payloads::XyzPoint> point{{float(i), 0, 0}};
    ASSERT_TRUE(push(apiPushCloudData, veyrun::payloads::rawCloud(point)));
  }
  EXPECT_EQ(viewerState().g_queuePc.size(), 127u);
  const auto oldest = viewerState().g_queuePc.tryPopOldest();
  ASSERT_TRUE(oldest);
  EXPECT_EQ((*oldest)->points[0].x, 1.0f);
}

TEST(WindowPushTest, TrajectoryGrowsOnlyForStepsOverOneUnit) {
  WindowRunner window;
  ASSERT_TRUE(window.isUp());  // the origin is the first pose
  ASSERT_TRUE(testing::pushPose(0.6f, 0, 0));
  EXPECT_EQ(pathPoints(), 0u);
  // Distance is measured from the last stored point, not from the last pose. 0.6 was too close to
  // the origin to be stored, so 1.2 counts as a step of 1.2; 1.8 is then only 0.6 further and adds
  // nothing.
  ASSERT_TRUE(testing::pushPose(1.2f, 0, 0));
  EXPECT_EQ(pathPoints(), 36u);
  ASSERT_TRUE(testing::pushPose(1.8f, 0, 0));
  EXPECT_EQ(pathPoints(), 36u);
  // Clearing also puts the current position back to the origin and forgets the last stored point.
  apiClearAllCloud();
  EXPECT_EQ(pathPoints(), 0u);
  EXPECT_EQ(currentPos(), (Vec3{0, 0, 0}));
  // The next pose starts a new trajectory: it only stores its point.
  ASSERT_TRUE(testing::pushPose(10, 0, 0));
  EXPECT_EQ(pathPoints(), 0u);
}

TEST(WindowPushTest, PoseMeetingABusyPathLockIsAppliedLater) {
  WindowRunner window;
  ASSERT_TRUE(window.isUp());
  {
    // This thread holds the lock during the push, so a push that waited for it would never return.
    // It must report success and leave the pose to be applied once the lock is free.
    const std::lock_guard lock(viewerState().pathMutex);
    EXPECT_TRUE(testing::pushPose(4, 5, 6));
  }
  EXPECT_TRUE(waitUntil([] { return currentPos() == Vec3{4, 5, 6}; }));
}

TEST(WindowMarksTest, MarkRemoveHighlightAndSnapshot) {
  WindowRunner window;
  ASSERT_TRUE(window.isUp());
  ASSERT_TRUE(testing::pushPose(1, 2, 3));
  // Ids need not be unique: marking 7 twice gives two marks, so the count reaches 3.
  apiMarkCurrentPos(7);
  apiMarkCurrentPos(7);
  apiMarkCurrentPos(8);
  std::uint32_t count = 0;
  TMarkPoint* marks = apiGetMarkPoints(&count);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(marks[2].id, 8u);
  EXPECT_EQ((std::array{marks[0].r, marks[0].g, marks[0].b, marks[0].a}),
            (std::array<std::uint8_t, 4>{255, 255, 0, 255}));
  EXPECT_EQ(marks[0].x, 1.0f);
  EXPECT_EQ(marks[0].w, 1.0f);

  // Removes one of the two marks with id 7, not both: 3 marks become 2 and the first still has id
  // 7.
  EXPECT_TRUE(apiRemoveMarkPoint(7));
  // The earlier snapshot is untouched by the removal.
  EXPECT_EQ(marks[2].id, 8u);
  EXPECT_FALSE(apiRemoveMarkPoint(42));
  EXPECT_TRUE(apiHighLightMarkPoint(7));
  // A snapshot does not follow later changes, so the marks must be fetched again to see the
  // removal and the highlight. Highlighting lowers green from 255 to 128 and leaves the other mark
  // yellow.
  marks = apiGetMarkPoints(&count);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(marks[0].id, 7u);
  EXPECT_EQ((std::array{marks[0].r, marks[0].g, marks[0].b}),
            (std::array<std::uint8_t, 3>{255, 128, 0}));
  EXPECT_EQ((std::array{marks[1].r, marks[1].g, marks[1].b}),
            (std::array<std::uint8_t, 3>{255, 255, 0}));
  EXPECT_FALSE(apiHighLightMarkPoint(42));
}

// Makes the viewer use a manager that the test also holds, so that a test can inspect what reached
// it.
class ManagedWindowTest : public ::testing::Test {
 protected:
  ManagedWindowTest() {
    // The lambda captures `this`, so the factory must not outlive the fixture; the destructor
    // replaces it with an empty one. `manager` is already initialised when this body runs.
    setPcManagerFactory([this] { return manager; });
  }
  ~ManagedWindowTest() override { setPcManagerFactory({}); }

  std::shared_ptr<testing::TestPcManager> manager = std::make_shared<testing::TestPcManager>();
};

TEST_F(ManagedWindowTest, ManagerSettingsReachTheManagerWhileTheWindowRuns) {
  // Both settings are made before a window exists and must be kept until the manager is there to
  // take them.
  apiSetWorkMode(1);
  apiSetRenderCacheSize(4096);
  WindowRunner window;
  ASSERT_TRUE(window.isUp());
  EXPECT_EQ(manager->workModes, (std::vector<int>{1}));
  // The setting is shifted by 20 bits into bytes: 4096 becomes 4294967296, one more than 32 bits
  // can hold, hence the 64-bit literal.
  EXPECT_EQ(manager->searcher().m_nRenderCacheBytes.load(), 4096ull << 20);
  EXPECT_TRUE(apiSetCloudResolutions(1.5f, 0.125f));
  float global = 0;
  float search = 0;
  apiGetCloudResolutions(&global, &search);
  EXPECT_EQ(global, 1.5f);
  EXPECT_EQ(search, 0.125f);
  apiSetRenderCacheSize(100);
  EXPECT_EQ(manager->searcher().m_nRenderCacheBytes.load(), 100ull << 20);
  apiSetWorkMode(0);
  EXPECT_EQ(manager->workModes, (std::vector<int>{1, 0}));
  // With the window closed even a valid pair is refused, which shows that the resolutions need a
  // running window.
  window.close();
  EXPECT_FALSE(apiSetCloudResolutions(1.0f, 1.0f));
}

// The sampling divides by both radii: a pair with a zero, a negative, NaN or an infinity is
// refused with one line and the manager keeps what it had.
TEST_F(ManagedWindowTest, ResolutionsThatSamplingCannotUseAreRefused) {
  WindowRunner window;
  ASSERT_TRUE(window.isUp());
  ASSERT_TRUE(apiSetCloudResolutions(1.5f, 0.125f));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const auto& [global, search] : std::vector<std::pair<float, float>>{{0.0f, 0.25f},
                                                                           {2.0f, 0.0f},
                                                                           {-1.0f, 0.25f},
                                                                           {nan, 0.25f},
                                                                           {2.0f, nan},
                                                                           {inf, 0.25f},
                                                                           {2.0f, -inf}}) {
    // A new capture for each pair, so the line count belongs to that pair alone.
    StdoutCapture capture;
    EXPECT_FALSE(apiSetCloudResolutions(global, search)) << global << ", " << search;
    EXPECT_EQ(linesOf(capture.stop()).size(), 1u) << global << ", " << search;
    float storedGlobal = 0;
    float storedSearch = 0;
    // Both values are read back because several pairs have one usable half: {2.0, 0.0} must not
    // leave 2.0 behind as the global resolution.
    apiGetCloudResolutions(&storedGlobal, &storedSearch);
    EXPECT_EQ(storedGlobal, 1.5f);
    EXPECT_EQ(storedSearch, 0.125f);
  }
}

TEST_F(ManagedWindowTest, WindowStartReappliesTheCallersCachePath) {
  testing::TempDir dir;
  const std::string root = dir.path().string();
  // Returns false because no window is up, yet the path is remembered. The manager then sees this
  // root and no other when the window starts.
  EXPECT_FALSE(apiSetCachePath(root.c_str(), static_cast<std::int32_t>(root.size())));
  WindowRunner window;
  ASSERT_TRUE(window.isUp());
  EXPECT_EQ(manager->recordingSearcher().cacheRoots(), (std::vector<std::string>{root}));
  EXPECT_TRUE(apiSetCachePath(root.c_str(), static_cast<std::int32_t>(root.size())));
}

TEST_F(ManagedWindowTest, WithoutACallersPathTheCacheRootIsAPrivateFolder) {
  WindowRunner window;
  ASSERT_TRUE(window.isUp());
  const auto roots = manager->recordingSearcher().cacheRoots();
  ASSERT_EQ(roots.size(), 1u);
  const std::filesystem::path root = roots[0];
  EXPECT_NE(root, std::filesystem::temp_directory_path());
  EXPECT_EQ(root.parent_path(), std::filesystem::temp_directory_path());
  struct stat info {};
  // lstat does not follow a symbolic link, so a link to a directory would fail the S_ISDIR check.
  ASSERT_EQ(::lstat(root.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The mask keeps the permission bits; 0700 gives access to the owner and to nobody else.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(info.st_uid, ::getuid());
}

TEST_F(ManagedWindowTest, ClearCountsOffOnlyTheEntriesItMarks) {
  WindowRunner window;
  ASSERT_TRUE(window.isUp());
  ViewerState& state = viewerState();
  const auto entry = [](std::size_t points, bool pendingUpload) {
    TOOCCloud cloud;
    cloud.cloud = makeCloud();
    cloud.cloud->resize(points);
    cloud.pendingUpload = pendingUpload;
    return cloud;
  };
  {
    const std::lock_guard lock(state.oocMutex);
    state.g_mapOOCCloud["waiting"] = entry(10, true);
    // Keeps the counter in step with the map at 32 bytes a point: 320 for this entry, and 480 once
    // "late" adds its 160.
    state.g_nOOCMemory = 32 * 10;
  }
  // Let the frame upload it, then add one that stays waiting.
  ASSERT_TRUE(waitUntil([&] {
    // Raises the flag on every poll, so that a frame looks at the map again if an earlier one did
    // not upload the entry.
    state.g_bOOCCloudChanged = true;
    const std::lock_guard lock(state.oocMutex);
    return !state.g_mapOOCCloud.at("waiting").pendingUpload;
  }));
  // Nothing may upload the next entry before the clear: no change is flagged.
  ASSERT_TRUE(waitUntil([&] { return !state.g_bOOCCloudChanged.load(); }));
  {
    const std::lock_guard lock(state.oocMutex);
    state.g_mapOOCCloud["late"] = entry(5, true);
    state.g_nOOCMemory += 32 * 5;
  }
  apiClearAllCloud();
  // "waiting" has been uploaded, so the clear marks it and takes off its 320 bytes at once. "late"
  // is still pending and keeps its 160 in the count.
  EXPECT_EQ(state.g_nOOCMemory.load(), 32 * 5);
  // The count drops inside the call, but the entry itself leaves the map later, so its removal is
  // awaited. The lock is released between polls to let that happen.
  EXPECT_TRUE(waitUntil([&] {
    const std::lock_guard lock(state.oocMutex);
    return !state.g_mapOOCCloud.contains("waiting");
  }));
  EXPECT_EQ(manager->resets.load(), 2);  // the work mode at start, then the clear
}

TEST_F(ManagedWindowTest, EntriesBeyondThePoolsAreRemovedWithoutCrash) {
  WindowRunner window;
  ASSERT_TRUE(window.isUp());
  ViewerState& state = viewerState();
  {
    const std::lock_guard lock(state.oocMutex);
    for (int i = 0; i < 1100; ++i) {
      TOOCCloud cloud;
      cloud.cloud = makeCloud();
      cloud.cloud->resize(4);
      state.g_mapOOCCloud["node" + std::to_string(i)] = std::move(cloud);
    }
    // Raised after the map is filled and still under oocMutex, so whoever sees the flag and then
    // takes the lock finds all 1100 entries.
    state.g_bOOCCloudChanged = true;
  }
  ASSERT_TRUE(waitUntil([&] {
    const std::lock_guard lock(state.oocMutex);
    return std::none_of(state.g_mapOOCCloud.begin(), state.g_mapOOCCloud.end(),
                        [](const auto& entry) { return entry.second.pendingUpload; });
  }));
  {
    const std::lock_guard lock(state.oocMutex);
    for (auto& [name, entry] : state.g_mapOOCCloud) {
      // The test only marks the entries and erases none itself; the map must become empty through
      // the running window.
      entry.pendingRemoval = true;
    }
    state.g_bOOCCloudChanged = true;
  }
  EXPECT_TRUE(waitUntil([&] {
    const std::lock_guard lock(state.oocMutex);
    return state.g_mapOOCCloud.empty();
  }));
}

TEST(WindowInputTest, PostedKeysReachTheHandlerOnTheWindowThread) {
  WindowRunner window;
  ASSERT_TRUE(window.isUp());
  KitEvent event;
  event.type = KitEventType::KeyDown;
  event.key = KitKey::B;
  // Posting returns before the key is handled, so the effect is awaited. B must lead to render
  // mode 1 and Z, below, to roaming mode 0.
  WindowKit::postEvent(event);
  EXPECT_TRUE(waitUntil([] { return apiGetRenderMode() == 1; }));
  event.key = KitKey::Z;
  WindowKit::postEvent(event);
  EXPECT_TRUE(waitUntil([] { return apiGetRoamingMode() == 0; }));
}

TEST(WindowFollowTest, FollowModeTrailsTheScanner) {
  // Chosen before the window opens, so the mode must also survive the start.
  apiSetRoamingMode(0);
  WindowRunner window;
  ASSERT_TRUE(window.isUp());
  for (float x : {1.0f, 2.0f, 3.0f}) {
    ASSERT_TRUE(testing::pushPose(x, 0, 0));
  }
  const std::lock_guard lock(viewerState().viewMutex);
  // The camera must stand 15 units from the last pose. From its default place at (0, 0, 150) it
  // would be about 150 away, so the check fails if it did not follow.
  EXPECT_NEAR(length(viewerState().view.g_camera.eye - Vec3{3, 0, 0}), 15.0f, 1e-3f);
}

}  // namespace
}  // namespace ravlo

namespace ravlo {
namespace {

// A recorder that only counts what reaches it.
class CountingSaver : public LasSaver {
 public:
  explicit CountingSaver(std::string path) : path(std::move(path)) {}
  // Reports running from the moment it is made, so the next pushed cloud is handed over without
  // further steps.
  bool isRunning() const override { return true; }
  // Keeps the pointers rather than a number, so that a test can check which cloud arrived.
  void enqueue(CloudPtr cloud) override { clouds.push_back(std::move(cloud)); }
  std::string path;
  std::vector<CloudPtr> clouds;
};

TEST(WindowLasTest, PushedCloudsReachARunningRecorderShared) {
  std::shared_ptr<CountingSaver> saver;
  // The lambda refers to the local `saver`, so the factory has to be cleared before that variable
  // goes out of scope.
  setLasSaverFactory([&saver](std::string path) {
    saver = std::make_shared<CountingSaver>(std::move(path));
    return saver;
  });
  WindowRunner window;
  ASSERT_TRUE(window.isUp());
  // The length decides where the path ends, not the terminator: 8 characters of "scan.lasXX" are
  // "scan.las".
  apiStartSaveLasData("scan.lasXX", 8);
  ASSERT_TRUE(saver);
  EXPECT_EQ(saver->path, "scan.las");
  EXPECT_TRUE(apiGetSavaLasDataState());
  EXPECT_TRUE(push(apiPushCloudData, Bytes(28, 0)));
  ASSERT_EQ(saver->clouds.size(), 1u);
  const auto queued = viewerState().g_queuePc.tryPopOldest();
  ASSERT_TRUE(queued);
  // Compares addresses: the queue and the recorder must hold the same cloud, not two equal copies.
  EXPECT_EQ(queued->get(), saver->clouds[0].get());
  apiStopSaveLasData();
  EXPECT_FALSE(apiGetSavaLasDataState());
  // Only the test's own pointer is left, so stopping made the viewer let go of the recorder.
  EXPECT_EQ(saver.use_count(), 1);
  setLasSaverFactory({});
}

TEST(WindowPushTest, NonFinitePoseDoesNotStopTheTrajectory) {
  WindowRunner window;
  ASSERT_TRUE(window.isUp());
  // After a clear the next pose starts a new trajectory, so the NaN pose arrives exactly where a
  // first point would be stored.
  apiClearAllCloud();
  ASSERT_TRUE(testing::pushPose(std::nanf(""), 0, 0));
  ASSERT_TRUE(testing::pushPose(10, 0, 0));
  // If NaN had become the last stored point, every distance from it would be NaN and no step would
  // ever count as over one unit. Here 10 is stored as the first point and the step of 2 to 12 adds
  // the 36 points.
  ASSERT_TRUE(testing::pushPose(12, 0, 0));
  EXPECT_EQ(pathPoints(), 36u);
}

}  // namespace
}  // namespace ravlo
