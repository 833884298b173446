// Voice announcements: the texts spoken for recorded sequences of receiver statuses and
// connection states, in English and with simplified Chinese current, and the voice switch.
#include "kavo/tts/TtsManager.h"

#include <gtest/gtest.h>

#include <map>

#include "kavo/generated/l10n/S.h"
#include "kavo/rtk/core/model/NmeaRecords.h"
#include "kavo/rtk/core/model/OrvelRecords.h"
#include "kavo/tts/support/SpeechDoubles.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "utils/LogCapture.h"

namespace kavo::test {
namespace {

class NoApnDatabase final : public ApnDatabase {
 public:
  QCoro::Task<veyrun::Result<std::optional<QList<cosa::CosaItem>>, ApnDatabaseError>> getCosaList(
      QString, QString) override {
    co_return std::optional<QList<cosa::CosaItem>>();
  }
};

// The receiver's two streams, fed by the test; listeners are called at once.
class FakeReceiverStreams final : public ReceiverStreams {
 public:
  veyrun::Subscription listenRtkStatus(std::function<void(const RtkStatus&)> listener) override {
    return statusListeners->add(statusListeners,
                                [fn = std::move(listener)](const RtkStatus* s) { fn(*s); });
  }
  veyrun::Subscription listenState(std::function<void(ConnectState)> listener) override {
    auto subscription = stateListeners->add(stateListeners, listener);
    if (current) listener(*current);
    return subscription;
  }

  // One status with this fix quality and error-report mode.
  void status(std::optional<GpsState> quality, int mode) {
    if (quality) {
      auto gga = std::make_shared<GPGGA>();
      gga->quality = *quality;
      rtk.updateStatusFromInfo(gga);
    }
    auto error = std::make_shared<ErrorInfo>();
    error->mode = mode;
    rtk.updateStatusFromInfo(error);
    const auto snapshot = statusListeners->byId;
    for (const auto& [id, fn] : snapshot) fn(&rtk);
  }
  void state(ConnectState next) {
    current = next;
    const auto snapshot = stateListeners->byId;
    for (const auto& [id, fn] : snapshot) fn(next);
  }
  [[nodiscard]] std::size_t listeners() const {
    return statusListeners->byId.size() + stateListeners->byId.size();
  }

 private:
  NoApnDatabase database;
  RtkStatus rtk{database};
  std::optional<ConnectState> current;
  std::shared_ptr<veyrun::detail::Listeners<const RtkStatus*>> statusListeners =
      std::make_shared<veyrun::detail::Listeners<const RtkStatus*>>();
  std::shared_ptr<veyrun::detail::Listeners<ConnectState>> stateListeners =
      std::make_shared<veyrun::detail::Listeners<ConnectState>>();
};

class TtsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    veyrun::test::await(l10n::S::load(veyrun::l10n::LocaleId::fromCodes("en")));
  }

  // Starts the manager and waits until the voice configuration is applied.
  void start() {
    manager.init(receiver);
    ASSERT_TRUE(veyrun::test::waitUntil([&] { return manager.enabled().has_value(); }));
  }

  veyrun::test::TempFolders folders;
  veyrun::Preferences preferences{folders.path("prefs.ini")};
  KavoConfigManager configs{preferences};
  RecordingSpeechEngine engine;
  FakeReceiverStreams receiver;
  TtsManager manager{engine, configs};
};

// A recorded run: connection, fixes with repeats, the static base and back, a disconnection.
void playRecordedRun(FakeReceiverStreams& receiver) {
  receiver.state(ConnectState::connecting);
  receiver.state(ConnectState::connected);
  receiver.state(ConnectState::connected);
  receiver.status(GpsState::single, 1);
  receiver.status(GpsState::single, 1);
  receiver.status(GpsState::pseudoRange, 1);
  receiver.status(GpsState::floatSolution, 1);
  receiver.status(GpsState::fixedSolution, 1);
  receiver.status(GpsState::fixedSolution, 1);
  // Entering static-base mode while the quality also changes speaks only the base.
  receiver.status(GpsState::fixedPosition, 2);
  // The same quality on the next status is then spoken, as it was never remembered.
  receiver.status(GpsState::fixedPosition, 2);
  // Leaving it with the same quality speaks nothing.
  receiver.status(GpsState::fixedPosition, 1);
  receiver.status(GpsState::inertialPositioning, 1);
  receiver.status(GpsState::unavailable, 1);
  receiver.state(ConnectState::disconnected);
}

TEST_F(TtsManagerTest, aRecordedRunSpeaksTheExpectedTextsInEnglishAndChinese) {
  start();
  playRecordedRun(receiver);
  const QStringList english{"Device Connection", "Single solution",    "Float solution",
                            "Fixed solution",    "Static stations",    "Static stations",
                            "Invalid solution",  "Device Disconnected"};
  EXPECT_EQ(engine.spoken, english);

  engine.spoken.clear();
  veyrun::test::await(
      l10n::S::load(veyrun::l10n::LocaleId::fromCodes("zh", {}, QStringLiteral("CN"))));
  playRecordedRun(receiver);
  // The remembered values carry over: the run starts again from "disconnected".
  const QStringList chinese{QStringLiteral("设备连接"), QStringLiteral("单点解"),
                            QStringLiteral("浮点解"),   QStringLiteral("固定解"),
                            QStringLiteral("静态站"),   QStringLiteral("静态站"),
                            QStringLiteral("无效定位"), QStringLiteral("设备断开")};
  EXPECT_EQ(engine.spoken, chinese);
}

TEST_F(TtsManagerTest, theFirstStatusSpeaksItsQualityAndAConnectedReceiverIsAnnouncedOnce) {
  receiver.state(ConnectState::connected);
  start();
  receiver.status(GpsState::fixedSolution, 0);
  receiver.state(ConnectState::connected);
  EXPECT_EQ(engine.spoken, (QStringList{"Device Connection", "Fixed solution"}));
}

TEST_F(TtsManagerTest, switchedOffNothingIsAnnouncedAndOnAgainOnlyRealChangesAre) {
  start();
  ASSERT_EQ(manager.enabled(), true);
  receiver.status(GpsState::floatSolution, 1);
  manager.setEnabled(false);
  EXPECT_EQ(receiver.listeners(), 0u);
  receiver.status(GpsState::fixedSolution, 1);
  receiver.state(ConnectState::connected);
  EXPECT_EQ(engine.spoken, (QStringList{"Float solution"}));

  manager.setEnabled(true);
  // The value last seen while on was float, so float again is no change.
  receiver.status(GpsState::floatSolution, 1);
  receiver.status(GpsState::single, 1);
  EXPECT_EQ(engine.spoken, (QStringList{"Float solution", "Device Connection", "Single solution"}));
}

TEST_F(TtsManagerTest, theVoiceSwitchOffAnnouncesNothingWhileTheEngineStillSpeaks) {
  preferences.setText("config_tts_enabled", "false");
  start();
  EXPECT_EQ(manager.enabled(), false);
  receiver.state(ConnectState::connected);
  receiver.status(GpsState::fixedSolution, 2);
  EXPECT_TRUE(engine.spoken.isEmpty());
  // The point measurement speaks its confirmation through the same engine.
  manager.engine().say("Saved");
  EXPECT_EQ(engine.spoken, (QStringList{"Saved"}));
}

TEST(TtsManagerFailures, anEngineThatFailsLosesEachAnnouncementWithOneLogLine) {
  veyrun::test::await(l10n::S::load(veyrun::l10n::LocaleId::fromCodes("en")));
  veyrun::test::TempFolders folders;
  veyrun::Preferences preferences(folders.path("prefs.ini"));
  KavoConfigManager configs(preferences);
  FailingSpeechEngine engine;
  FakeReceiverStreams receiver;
  TtsManager manager(engine, configs);
  veyrun::test::LogCapture log("kavo.tts.fake");
  manager.init(receiver);
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return manager.enabled().has_value(); }));
  receiver.state(ConnectState::connected);
  receiver.status(GpsState::single, 1);
  receiver.status(GpsState::fixedSolution, 1);
  EXPECT_EQ(engine.attempts, 3);
  EXPECT_EQ(log.lines().size(), 3);
}

}  // namespace
}  // namespace kavo::test
