/*
 * Runs the manager against a fake viewer library and reads back the calls that library recorded,
 * each with the name of its thread. A test first stores preferences or scripts library values,
 * then calls manager(), and last compares results and recorded calls. The log and the scripted
 * values live in the loaded library, so making the fixture's FakeViewer resets them before a test
 * body starts. Pushes and the window run on worker threads, so tests wait for a recorded call
 * before comparing those. Derived fixtures swap in a path with no file or a build lacking some
 * exports.
 */
#include "generated/ravlo/CloudEnginManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include "BuildPath.h"
#include "QtEnvelopes.h"
#include "app/Preferences.h"
#include "generated/ravlo/FakeViewer.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using payloads::relayFrame;
using testing::FakeViewer;

class CloudEnginManagerTest : public ::testing::Test {
 protected:
  // The fake and the manager get the same path, so that both work on one loaded library and its
  // one call log.
  explicit CloudEnginManagerTest(const char* library = FAKE_RAVLO_UI_PATH)
      : fake(library),
        preferences(dir.filePath("settings.ini")),
        settings{.libraryPath = library, .cacheFolder = dir.filePath("cache")} {}

  // The manager is made per test so that preferences can be stored before it reads them.
  CloudEnginManager& manager() {
    // Settings are read here and not in the fixture's constructor, so a derived fixture can still
    // change them in its own.
    if (!engine) engine = std::make_unique<CloudEnginManager>(settings, preferences);
    return *engine;
  }

  // The count covers the whole test, so a call that is already in the log satisfies the wait at
  // once.
  bool waitForCall(const QString& name, qsizetype count = 1) {
    return test::waitUntil([&] { return fake.callsOf(name).size() >= count; });
  }

  // Declared first because later members build their paths from it. Destruction runs in reverse,
  // so the engine goes first, while the preferences, the fake and the folder still exist.
  QTemporaryDir dir;
  FakeViewer fake;
  Preferences preferences;
  ViewerSettings settings;
  std::unique_ptr<CloudEnginManager> engine;
};

TEST_F(CloudEnginManagerTest, InitOnAFreshStartSendsResolutionsAndCachePathOnly) {
  ASSERT_TRUE(manager().init());
  const QString cache =
      QDir(dir.filePath("cache"))
          .filePath(QStringLiteral("cloud/instance-%1").arg(QCoreApplication::applicationPid()));
  EXPECT_TRUE(QFileInfo(cache).isDir());
  EXPECT_TRUE(fake.callsOf("apiSetWorkMode").isEmpty());
  // 2 is the global resolution and 0.25 the search resolution; the fake prints floats in their
  // shortest form, so 2.0 shows as 2.
  EXPECT_EQ(fake.callsOf("apiSetCloudResolutions"), QStringList{"apiSetCloudResolutions 2 0.25"});
  // The fake logs the path, the length it was given and the length it measured up to the zero.
  // Both must equal the UTF-8 byte count.
  EXPECT_EQ(fake.callsOf("apiSetCachePath"),
            QStringList{
                QStringLiteral("apiSetCachePath %1|%2|%2").arg(cache).arg(cache.toUtf8().size())});
  EXPECT_TRUE(fake.callsOf("apiSetRenderCacheSize").isEmpty());
  EXPECT_FALSE(preferences.text(CloudEnginManager::renderLevelKey));
}

// Each running instance has its own cache folder, since the library empties it at every window
// start; a start removes the folders of instances that have ended and keeps those still running.
TEST_F(CloudEnginManagerTest, InitTakesAFolderOfItsOwnAndRemovesOnlyThoseOfEndedInstances) {
  const QDir shared(dir.filePath("cache/cloud"));
  ASSERT_TRUE(shared.mkpath("instance-running/oocCache"));
  ASSERT_TRUE(shared.mkpath("instance-ended/oocCache/tree0"));
  // This folder has no lock file beside it, which counts as ended.
  ASSERT_TRUE(shared.mkpath("instance-unlocked"));
  // Another instance runs: its lock is held by a live process (this one).
  QLockFile running(shared.filePath("instance-running.lock"));
  ASSERT_TRUE(running.tryLock(0));
  // One has ended: its lock names a process that is gone.
  QProcess gone;
  gone.start("true");
  ASSERT_TRUE(gone.waitForStarted(5000));
  // The id has to be read between the start and the finish; waiting for the finish then makes sure
  // that it names no live process.
  const qint64 gonePid = gone.processId();  // 0 once it has finished
  ASSERT_TRUE(gone.waitForFinished(5000));
  {
    // A real lock file serves as the template: its first line is the process id, so replacing that
    // line alone keeps the rest as Qt wrote it. At the end of the block the sample lock removes
    // its file, and closing the other file flushes it to disk before init() looks.
    QLockFile sample(shared.filePath("sample.lock"));
    ASSERT_TRUE(sample.tryLock(0));
    QFile file(shared.filePath("sample.lock"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    lines[0] = QByteArray::number(gonePid);
    QFile ended(shared.filePath("instance-ended.lock"));
    ASSERT_TRUE(ended.open(QIODevice::WriteOnly));
    ended.write(lines.join('\n'));
  }

  ASSERT_TRUE(manager().init());
  const QString own = QStringLiteral("instance-%1").arg(QCoreApplication::applicationPid());
  EXPECT_TRUE(shared.exists(own));
  EXPECT_TRUE(shared.exists(own + ".lock"));
  EXPECT_TRUE(shared.exists("instance-running/oocCache"));
  EXPECT_FALSE(shared.exists("instance-ended"));
  EXPECT_FALSE(shared.exists("instance-ended.lock"));
  EXPECT_FALSE(shared.exists("instance-unlocked"));
  EXPECT_EQ(fake.callsOf("apiSetCachePath").size(), 1);
  // The bar that ends the path in the log is part of the match, so that instance-12 is not taken
  // for instance-123.
  EXPECT_TRUE(fake.callsOf("apiSetCachePath").value(0).contains(shared.filePath(own) + "|"));
}

struct WorkModeRow {
  const char* name;
  // Without a value the preference stays unset, which is a different case from a stored "false".
  std::optional<QString> stored;
  // What the fake answers when asked for its work mode, until a set replaces it.
  std::int64_t libraryMode;
  QStringList expectedSets;
};

class CloudEnginManagerWorkModeTest : public CloudEnginManagerTest,
                                      public ::testing::WithParamInterface<WorkModeRow> {};

TEST_P(CloudEnginManagerWorkModeTest, InitSetsTheWorkModeOnlyWhenTheLibraryDiffers) {
  if (GetParam().stored)
    preferences.setText(CloudEnginManager::globalPreviewKey, *GetParam().stored);
  // Has to come before init(), which compares the library's mode with the wanted one.
  fake.script("workMode", GetParam().libraryMode);
  ASSERT_TRUE(manager().init());
  EXPECT_EQ(fake.callsOf("apiSetWorkMode"), GetParam().expectedSets);
}

// A missing or "true" preference wants mode 0 and "false" wants mode 1. With "false" stored, a
// library at 0 is sent 1, while a library already at 1 is sent nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, CloudEnginManagerWorkModeTest,
    ::testing::Values(WorkModeRow{"missingAndFull", std::nullopt, 0, {}},
                      WorkModeRow{"missingAndPartial", std::nullopt, 1, {"apiSetWorkMode 0"}},
                      WorkModeRow{"falseAndFull", "false", 0, {"apiSetWorkMode 1"}},
                      WorkModeRow{"falseAndPartial", "false", 1, {}},
                      WorkModeRow{"trueAndPartial", "true", 1, {"apiSetWorkMode 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RenderLevelRow {
  const char* name;
  QString stored;
  std::int64_t librarySize;
  QStringList expectedSends;
};

class CloudEnginManagerRenderLevelTest : public CloudEnginManagerTest,
                                         public ::testing::WithParamInterface<RenderLevelRow> {};

TEST_P(CloudEnginManagerRenderLevelTest, InitReappliesTheStoredLevel) {
  preferences.setText(CloudEnginManager::renderLevelKey, GetParam().stored);
  fake.script("renderCacheSize", GetParam().librarySize);
  ASSERT_TRUE(manager().init());
  EXPECT_EQ(fake.callsOf("apiSetRenderCacheSize"), GetParam().expectedSends);
  // The preference keeps the level as stored, even when the size sent was clamped.
  EXPECT_EQ(preferences.text(CloudEnginManager::renderLevelKey), GetParam().stored);
}

// A level stands for 32 MB: 3 gives 96, which differs from the library's 64 and is sent, while 2
// gives 64 and needs no call. Level 64 would give 2048 MB, which is 2^31 bytes and one more than
// the signed maximum, so 2047 is sent.
INSTANTIATE_TEST_SUITE_P(
    Rows, CloudEnginManagerRenderLevelTest,
    ::testing::Values(RenderLevelRow{"threeOver64", "3", 64, {"apiSetRenderCacheSize 96"}},
                      RenderLevelRow{"alreadyApplied", "2", 64, {}},
                      // 64 × 32 MB would overflow the library's signed 32-bit byte count.
                      RenderLevelRow{"clampedTo2047", "64", 64, {"apiSetRenderCacheSize 2047"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloudEnginManagerTest, EnumReadBackOutsideTheTableIsAnError) {
  fake.script("colorMode", 7);
  const ViewerResult<ColorMode> mode = manager().getColorMode();
  ASSERT_FALSE(mode);
  // The message names the library's enum, not the ColorMode that the caller asked for.
  EXPECT_EQ(mode.error().detail, "Unknown value for EColorMode: 7");
}

// The fake reads back whatever number was set, so a round trip alone would also pass with two
// values swapped in both directions. The recorded numbers pin the mapping itself.
TEST_F(CloudEnginManagerTest, ModesMapBothWays) {
  ASSERT_TRUE(manager().setColorMode(ColorMode::Intensity));
  EXPECT_EQ(manager().getColorMode(), ColorMode::Intensity);
  ASSERT_TRUE(manager().setRenderMode(RenderMode::xray));
  EXPECT_EQ(manager().getRenderMode(), RenderMode::xray);
  ASSERT_TRUE(manager().setViewDimension(ViewDimension::twoDimensional));
  EXPECT_EQ(manager().getViewDimension(), ViewDimension::twoDimensional);
  EXPECT_EQ(fake.callsOf("apiSetColorMode"), QStringList{"apiSetColorMode 2"});
  EXPECT_EQ(fake.callsOf("apiSetRenderMode"), QStringList{"apiSetRenderMode 1"});
  EXPECT_EQ(fake.callsOf("apiSetDimension"), QStringList{"apiSetDimension 1"});
}

TEST_F(CloudEnginManagerTest, SwitchFollowModeTwiceReturnsToTheStart) {
  // An unscripted roaming mode reads as 0, which the manager takes as follow mode.
  ASSERT_EQ(manager().isFollowMode(), true);
  ASSERT_TRUE(manager().switchFollowMode());
  EXPECT_EQ(manager().getRoamingMode(), RoamingMode::manual);
  ASSERT_TRUE(manager().switchFollowMode());
  EXPECT_EQ(manager().isFollowMode(), true);
}

TEST_F(CloudEnginManagerTest, SearchResolutionIsSentWithTheGlobalOne) {
  ASSERT_TRUE(manager().setSearchResolutions(0.5));
  // One library call takes both resolutions, so the global 2 goes along unchanged.
  EXPECT_EQ(fake.callsOf("apiSetCloudResolutions"), QStringList{"apiSetCloudResolutions 2 0.5"});
  // The fake does not store resolutions that are set, so the value to read is scripted, in
  // thousandths: 125 becomes 0.125, which a float holds exactly.
  fake.script("searchResolutionMilli", 125);
  EXPECT_EQ(manager().getSearchResolutions(), 0.125);
}

TEST_F(CloudEnginManagerTest, SettersRunOnTheCallingThreadAndPushesOnSlamData) {
  ASSERT_TRUE(manager().init());
  ASSERT_TRUE(manager().pushData({SlamDataType::pose, QByteArray(40, '\x01')}));
  ASSERT_TRUE(manager().pushData({SlamDataType::json, "{}"}));
  ASSERT_TRUE(manager().pushData({SlamDataType::pointCloudCompressed, QByteArray(20, '\x02')}));
  // Only the last push is waited for; the pose checks below rely on pushes reaching the library in
  // the order they were given.
  ASSERT_TRUE(waitForCall("apiPushCompressCloudData"));
  EXPECT_EQ(fake.threadsOf("apiPushPoseData"), QStringList{"slam_data"});
  EXPECT_EQ(fake.callsOf("apiPushPoseData"), QStringList{"apiPushPoseData 40 1"});
  // The name of the test's own thread is not fixed, so the check is only that it is neither of the
  // two workers.
  const QStringList mainThread = fake.threadsOf("apiSetCloudResolutions");
  ASSERT_EQ(mainThread.size(), 1);
  EXPECT_NE(mainThread.front(), "slam_data");
  EXPECT_NE(mainThread.front(), "slam_windows");
}

TEST_F(CloudEnginManagerTest, SecondInitKeepsTheRunningWorkers) {
  ASSERT_TRUE(manager().init());
  ASSERT_TRUE(manager().init());
  ASSERT_TRUE(manager().pushData({SlamDataType::pose, QByteArray(40, '\x07')}));
  ASSERT_TRUE(waitForCall("apiPushPoseData"));
  // The second init() sends the settings again, yet the single push is delivered once.
  EXPECT_EQ(fake.callsOf("apiSetCloudResolutions").size(), 2);
  EXPECT_EQ(fake.threadsOf("apiPushPoseData"), QStringList{"slam_data"});
}

// A clear reaches the library only if something was pushed since the last one. Here the first has
// nothing to clear, the second follows the pose and makes the call, and the third finds nothing
// new.
TEST_F(CloudEnginManagerTest, ClearTwiceAfterOnePushClearsOnce) {
  ASSERT_TRUE(manager().init());
  ASSERT_TRUE(manager().clear());
  ASSERT_TRUE(manager().pushData({SlamDataType::pose, QByteArray(40, '\0')}));
  ASSERT_TRUE(manager().clear());
  ASSERT_TRUE(manager().clear());
  EXPECT_EQ(fake.callsOf("apiClearAllCloud").size(), 1);
}

TEST_F(CloudEnginManagerTest, RelayStreamIsSplitOnSlamDataAndJsonReachesMsgStream) {
  ASSERT_TRUE(manager().init());
  QStringList texts;
  const Subscription listening =
      manager().msgStream().listen([&](const QString& text) { texts.append(text); });
  // Type 0 is a cloud and 3 a composed push, type 4 is text and 7 is unknown. The lone byte C3
  // starts a UTF-8 sequence without ending it, so that text is dropped. A good frame follows each
  // bad one to show that the stream goes on.
  const QByteArray stream = relayFrame(0, QByteArray(24, '\x03')) + relayFrame(7, "bad") +
                            relayFrame(4, R"({"method":"OnMappingStatus"})") +
                            relayFrame(4, "\xC3") + relayFrame(3, QByteArray(70, '\x05'));
  // One byte at a time puts a break at each possible place, inside headers as well as payloads.
  for (qsizetype at = 0; at < stream.size(); ++at) {
    ASSERT_TRUE(manager().decodeData(stream.sliced(at, 1)));
  }
  ASSERT_TRUE(waitForCall("apiPushComposeData"));
  ASSERT_TRUE(test::waitUntil([&] { return !texts.isEmpty(); }));
  EXPECT_EQ(texts, QStringList{R"({"method":"OnMappingStatus"})"});
  QStringList pushes;
  for (const QString& line : fake.calls()) {
    // The space before the name matches the gap after the thread name in a log line.
    if (line.contains(" apiPush")) pushes.append(line);
  }
  EXPECT_EQ(pushes,
            (QStringList{"slam_data apiPushCloudData 24 3", "slam_data apiPushComposeData 70 5"}));
}

TEST_F(CloudEnginManagerTest, WindowRunsOnSlamWindowsAndItsCloseEmptiesTheBuffer) {
  ASSERT_TRUE(manager().init());
  const QByteArray half = relayFrame(2, QByteArray(40, '\x09'));
  ASSERT_TRUE(manager().decodeData(half.first(20)));
  QCoro::Task<ViewerResult<void>> preview = manager().openPreview();
  ASSERT_TRUE(waitForCall("apiOpenWindow"));
  EXPECT_EQ(fake.threadsOf("apiOpenWindow"), QStringList{"slam_windows"});
  // While the first window is open a second request is refused, and the first one's task stays
  // pending.
  const auto second = test::await(manager().openPreview());
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().code, ViewerError::windowOpen);
  ASSERT_TRUE(manager().closeWindow());
  EXPECT_TRUE(test::await(std::move(preview)));
  // The half frame is gone: its rest decodes to nothing, the next whole frame comes through.
  ASSERT_TRUE(manager().decodeData(half.sliced(20) + relayFrame(0, QByteArray(12, '\x0A'))));
  ASSERT_TRUE(waitForCall("apiPushCloudData"));
  // Checked only after the later cloud frame has arrived; earlier, a pose still on its way would
  // go unnoticed.
  EXPECT_TRUE(fake.callsOf("apiPushPoseData").isEmpty());
}

// The desktop closes the window right after asking for it when the relay ends at once: the
// close comes before the window thread has entered the library's window, which ignores it.
TEST_F(CloudEnginManagerTest, CloseAskedRightAfterTheOpenEndsTheWindow) {
  ASSERT_TRUE(manager().init());
  for (int round = 0; round < 3; ++round) {
    QCoro::Task<ViewerResult<void>> preview = manager().openPreview();
    // There is no wait for apiOpenWindow here, so the close may overtake the open.
    ASSERT_TRUE(manager().closeWindow());
    bool done = false;
    // The task and the flag are parameters and not captures: the lambda object is gone at the end
    // of this statement, while the coroutine may still be suspended and keeps its own parameters.
    auto finished = [](QCoro::Task<ViewerResult<void>> task, bool& flag) -> QCoro::Task<> {
      EXPECT_TRUE(co_await std::move(task));
      flag = true;
    }(std::move(preview), done);
    // Polling a flag lets a window that stays open fail the test with its round number.
    ASSERT_TRUE(test::waitUntil([&] { return done; }, test::longWait)) << "round " << round;
  }
}

TEST_F(CloudEnginManagerTest, CurrentPositionComesFromTheLibrary) {
  // These are the fake's defaults of 1500, -2000 and 3250 thousandths, all exact as floats.
  EXPECT_EQ(manager().getCurrentPos(), (Point3D{1.5, -2.0, 3.25}));
  EXPECT_EQ(manager().findCurrentPos(), (Point3D{1.5, -2.0, 3.25}));
}

TEST_F(CloudEnginManagerTest, PushBeforeInitFails) {
  const ViewerResult<void> pushed = manager().pushData({SlamDataType::pose, {}});
  ASSERT_FALSE(pushed);
  EXPECT_EQ(pushed.error().code, ViewerError::notReady);
}

class CloudEnginManagerMissingLibraryTest : public CloudEnginManagerTest {
 protected:
  // The temporary folder is new, so no such file exists in it. The base class has already loaded
  // the usual fake, but the manager is built later and takes this path.
  CloudEnginManagerMissingLibraryTest() { settings.libraryPath = dir.filePath("libravlo-ui.so"); }
};

TEST_F(CloudEnginManagerMissingLibraryTest, InitFailsAndEveryLaterUseGivesTheSameError) {
  const ViewerResult<void> initialised = manager().init();
  ASSERT_FALSE(initialised);
  EXPECT_EQ(initialised.error().code, ViewerError::libraryMissing);
  const ViewerResult<void> pushed = manager().pushData({SlamDataType::pose, {}});
  ASSERT_FALSE(pushed);
  // The push reports why init() failed, not merely that the manager is not ready.
  EXPECT_EQ(pushed.error().detail, initialised.error().detail);
  const auto preview = test::await(manager().openPreview());
  ASSERT_FALSE(preview);
  EXPECT_EQ(preview.error().code, ViewerError::libraryMissing);
  EXPECT_EQ(manager().getColorMode().error().code, ViewerError::libraryMissing);
  EXPECT_EQ(manager().getCurrentPos(), Point3D{});
  // The odometry needs to tell a failed read from the origin.
  EXPECT_EQ(manager().findCurrentPos(), std::nullopt);
}

class CloudEnginManagerPartialLibraryTest : public CloudEnginManagerTest {
 protected:
  CloudEnginManagerPartialLibraryTest() : CloudEnginManagerTest(FAKE_RAVLO_UI_PARTIAL_PATH) {}
};

// This build lacks apiOpenWindow and the point size exports. init() still succeeds, and the gap
// shows only when one of them is needed: the window reports windowFailed, the point size
// exportMissing.
TEST_F(CloudEnginManagerPartialLibraryTest, WindowWorkerReportsDoneWhenTheWindowFails) {
  ASSERT_TRUE(manager().init());
  const auto preview = test::await(manager().openPreview());
  ASSERT_FALSE(preview);
  EXPECT_EQ(preview.error().code, ViewerError::windowFailed);
  EXPECT_EQ(manager().pointSize().error().code, ViewerError::exportMissing);
  EXPECT_EQ(manager().getColorMode(), ColorMode::TrueColor);
  // The next request is taken: the failed one did not leave the window marked open.
  EXPECT_EQ(test::await(manager().openPreview()).error().code, ViewerError::windowFailed);
}

}  // namespace
}  // namespace veyrun
