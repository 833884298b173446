/*
 * Exercises the C interface while no window is open: getters give defaults, setters still store,
 * and calls that need a window or manager refuse or do nothing. Results are read through the api
 * functions and also straight from viewerState(), and captured standard output makes the log part
 * of what is checked. The setter tests don't put the process-wide state back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScopedState.h"
#include "app/ViewerState.h"
#include "include/ravlo_ui.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"

// Each test runs in a process of its own (CTest), so each starts from the library's load state.
namespace ravlo {
namespace {

using testing::StdoutCapture;

TEST(ApiWithoutWindowTest, StartsWithTheDocumentedDefaults) {
  EXPECT_EQ(apiGetPointSize(), 1.0f);
  EXPECT_EQ(apiGetMarkPointSize(), 0.0f);
  EXPECT_EQ(apiGetRoamingMode(), 1u);
  EXPECT_EQ(apiGetDimension(), 0u);
  // Work mode is signed, unlike the other modes, hence the plain 0.
  EXPECT_EQ(apiGetWorkMode(), 0);
  EXPECT_EQ(apiGetRenderMode(), 0u);
  EXPECT_EQ(apiGetColorMode(), 0u);
  EXPECT_EQ(apiGetRenderCacheSize(), 64);
  EXPECT_FALSE(apiGetSavaLasDataState());
}

TEST(ApiWithoutWindowTest, PushesAreRefusedSilently) {
  const std::vector<std::uint8_t> raw(28, 0);
  const std::vector<std::uint8_t> bad(29, 0);
  const std::vector<std::uint8_t> pose(40, 0);
  const std::vector<std::uint8_t> frame(70, 0);
  StdoutCapture capture;
  EXPECT_FALSE(apiPushCloudData(raw.data(), 28));
  EXPECT_FALSE(apiPushCloudData(bad.data(), 29));
  EXPECT_FALSE(apiPushCompressCloudData(bad.data(), 29));
  EXPECT_FALSE(apiPushPoseData(pose.data(), 40));
  EXPECT_FALSE(apiPushComposeData(frame.data(), 70));
  // The length equals that of the first push, so only the null pointer differs.
  EXPECT_FALSE(apiPushCloudData(nullptr, 28));
  // Refusals must not log, and the empty queue shows that nothing was stored behind the false
  // results.
  EXPECT_EQ(capture.stop(), "");
  EXPECT_EQ(viewerState().g_queuePc.size(), 0u);
}

TEST(ApiWithoutWindowTest, ManagerAndMarkCallsDoNothingBeforeTheFirstWindow) {
  EXPECT_FALSE(apiSetCloudResolutions(2.0f, 0.25f));
  float global = -1.0f;
  float search = -1.0f;
  apiGetCloudResolutions(&global, &search);
  EXPECT_EQ(global, -1.0f);
  EXPECT_EQ(search, -1.0f);

  // The remove and highlight calls below use the same 7, and their false results show that no mark
  // was kept.
  apiMarkCurrentPos(7);
  // 99 shows whether the count was written. It stays as it was when the result is null, so a
  // caller has to test the pointer before using the count.
  std::uint32_t count = 99;
  EXPECT_EQ(apiGetMarkPoints(&count), nullptr);
  EXPECT_EQ(count, 99u);
  EXPECT_FALSE(apiRemoveMarkPoint(7));
  EXPECT_FALSE(apiHighLightMarkPoint(7));

  StdoutCapture capture;
  apiClearAllCloud();
  apiResetGlobalView();
  apiCloseWindow();
  EXPECT_EQ(capture.stop(), "");
}

// Nothing is clamped or rejected, so code that reads these settings has to cope with values it
// doesn't know, such as render mode 9.
TEST(ApiWithoutWindowTest, SettersStoreAnyValue) {
  apiSetColorMode(7);
  apiSetRenderMode(9);
  apiSetDimension(4);
  apiSetRoamingMode(0);
  apiSetWorkMode(-3);
  apiSetPointSize(3.5f);
  apiSetMarkPointSize(11.0f);
  EXPECT_EQ(apiGetColorMode(), 7u);
  EXPECT_EQ(apiGetRenderMode(), 9u);
  EXPECT_EQ(apiGetDimension(), 4u);
  EXPECT_EQ(apiGetRoamingMode(), 0u);
  EXPECT_EQ(apiGetWorkMode(), -3);
  EXPECT_EQ(apiGetPointSize(), 3.5f);
  EXPECT_EQ(apiGetMarkPointSize(), 11.0f);
}

// A shift by 20 turns megabytes into bytes: 2048 gives 2,147,483,648, one more than a signed
// 32-bit integer holds, and 4096 would wrap to 0 in 32 bits. Zero is accepted as a size.
TEST(ApiWithoutWindowTest, RenderCacheKeepsMegabytesAndBytesIn64Bits) {
  for (const std::int32_t megabytes : {128, 0, 2048, 4096}) {
    apiSetRenderCacheSize(megabytes);
    EXPECT_EQ(apiGetRenderCacheSize(), megabytes);
    EXPECT_EQ(viewerState().g_nRenderCacheSize.load(), std::int64_t{megabytes} << 20);
  }
}

// One path case. suffix and expectedStored are both appended to the test's temporary folder, and
// expectedFlag is the digit that ends the log: 1 when the folder exists, 0 when it doesn't.
struct CachePathRow {
  const char* name;
  bool create;
  std::string suffix;
  std::int32_t lengthDelta;  // added to the suffix's full length
  std::string expectedStored;
  const char* expectedFlag;
};

class CachePathTest : public ::testing::TestWithParam<CachePathRow> {};

TEST_P(CachePathTest, StoresExactlyLengthBytesLogsAndRefusesWithoutWindow) {
  const CachePathRow& row = GetParam();
  testing::TempDir dir;
  const std::string base = dir.path().string();
  if (row.create) {
    std::filesystem::create_directory(base + "/cache");
  }
  const std::string text = base + row.suffix;
  const auto length = static_cast<std::int32_t>(text.size()) + row.lengthDelta;
  StdoutCapture capture;
  // Refused in each row, even where the folder exists, yet the path is stored and logged all the
  // same.
  EXPECT_FALSE(apiSetCachePath(text.c_str(), length));
  const std::string stored = base + row.expectedStored;
  EXPECT_EQ(capture.stop(),
            "Set cache path: " + stored + "\nSet cache path error  " + row.expectedFlag + "\n");
  // An unset path becomes "?" and fails the comparison instead of throwing.
  EXPECT_EQ(viewerState().cachePath.value_or("?"), stored);
}

// The row's name becomes part of the test's name, so it has to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Paths, CachePathTest,
    ::testing::Values(CachePathRow{"missingFolder", false, "/none", 0, "/none", "0"},
                      CachePathRow{"existingFolder", true, "/cache", 0, "/cache", "1"},
                      // The caller's text runs on; only length bytes name the folder.
                      CachePathRow{"lengthShorterThanText", true, "/cacheXYZ", -3, "/cache", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// A negative length must not turn into a huge unsigned size. The logged path is empty, and the
// flag is 0 as for a missing folder.
TEST(ApiWithoutWindowTest, NegativeLengthCountsAsEmpty) {
  StdoutCapture capture;
  EXPECT_FALSE(apiSetCachePath("/tmp", -5));
  EXPECT_EQ(capture.stop(), "Set cache path: \nSet cache path error  0\n");
}

// Without a recorder the state stays false after a start. Only the file name is looked for in the
// log, which leaves the wording free to change.
TEST(ApiWithoutWindowTest, LasExportsWithoutRecorderOnlyLog) {
  StdoutCapture capture;
  apiStartSaveLasData("out.las", 7);
  EXPECT_FALSE(apiGetSavaLasDataState());
  apiStopSaveLasData();
  EXPECT_NE(capture.stop().find("out.las"), std::string::npos);
}

}  // namespace
}  // namespace ravlo

namespace ravlo {
namespace {

TEST(ApiWithoutDisplayTest, OpenWindowLogsWhyReturnsAndLeavesTheLibraryIdle) {
  // Saved before the variables are unset, so that their values can be put back when the test ends.
  const veyrun_test::Restorer displayKept = veyrun_test::keepEnvironment("DISPLAY");
  const veyrun_test::Restorer waylandKept = veyrun_test::keepEnvironment("WAYLAND_DISPLAY");
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  StdoutCapture capture;
  apiOpenWindow();
  apiOpenWindow();  // a later call may try again
  const std::string log = capture.stop();
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(log.rfind("apiOpenWindow\n", 0), 0u) << log;
  EXPECT_NE(log.find("no display"), std::string::npos) << log;
  // Two failed attempts must leave no trace of a window, and the push that follows is refused just
  // as before them.
  EXPECT_FALSE(viewerState().windowActive);
  const std::vector<std::uint8_t> pose(40, 0);
  EXPECT_FALSE(apiPushPoseData(pose.data(), 40));
}

}  // namespace
}  // namespace ravlo
