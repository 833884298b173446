/*
 * Checks how a repository passes on the states, data and statuses of the device it currently
 * holds, and how it runs a point measurement on that device. Devices are either the repository's
 * own simulated one or scripted ones whose link the test feeds by hand. A scripted device owns a
 * Forward, which hands calls to a tap kept by the fixture and built on the test's FakeConnection.
 * Measurers are replaced by recorders that all write to one shared record, so a test can read the
 * counts and play the measurement's part by calling the stored callbacks.
 */
#include "kavo/rtk/device/KavoRepository.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "kavo/rtk/PointMeasureHelper.h"
#include "kavo/rtk/core/ReceiverTestWorld.h"
#include "kavo/rtk/core/RtkTestDoubles.h"

namespace kavo::test {
namespace {

using namespace std::chrono_literals;
using veyrun::test::SteppedClock;

// Records what the repository asks of a measurement.
class RecordingMeasurer final : public PointMeasurer {
 public:
  // Kept outside the measurer through a shared pointer, so the record stays readable once the
  // repository has let the measurer go. The counters run on across successive measurers.
  struct Calls {
    int started = 0;
    int total = 0;
    int cancelled = 0;
    int destroyed = 0;
    MeasureCallbacks callbacks;
  };
  explicit RecordingMeasurer(std::shared_ptr<Calls> calls) : calls(std::move(calls)) {}
  void start(int total, MeasureCallbacks callbacks) override {
    ++calls->started;
    calls->total = total;
    // Keeps what the repository passed in, so that a test can later deliver a result as if the
    // measurement had finished.
    calls->callbacks = std::move(callbacks);
  }
  void cancel() override {
    ++calls->cancelled;
    // A cancellation is reported through the error callback. The check is needed because calling
    // an empty std::function throws.
    if (calls->callbacks.onError) calls->callbacks.onError(MeasureError::cancel);
  }
  void destroy() override { ++calls->destroyed; }

 private:
  std::shared_ptr<Calls> calls;
};

class KavoRepositoryTest : public ::testing::Test {
 protected:
  std::unique_ptr<KavoDevice> scriptedDevice(FakeConnection& link, const QString& name) {
    // The vector holds pointers, so a tap keeps its address when a second device makes the vector
    // grow, and the reference inside the first Forward stays valid.
    taps.push_back(std::make_unique<TapConnection>(link));
    // The device owns a forwarder, so the test keeps the link after the device went.
    return std::make_unique<KavoDevice>(name, std::make_unique<Forward>(*taps.back()),
                                        repository.proxyDeps());
  }
  void connect(KavoDevice& device) {
    Started<bool> connecting(device.connect());
    ASSERT_TRUE(passUntil(
        clock, [&] { return connecting.done(); }, 6s));
  }

  // Hands every call to a connection the test owns.
  class Forward final : public Connection {
   public:
    explicit Forward(Connection& to) : to(to) {}
    // Returns the target's own broadcast, so whoever listens through the device is listening on
    // the tap itself.
    veyrun::Broadcast<QString>& data() override { return to.data(); }
    veyrun::Broadcast<ConnectState>& connectState() override { return to.connectState(); }
    bool isConnected() const override { return to.isConnected(); }
    QCoro::Task<bool> connect() override { return to.connect(); }
    void write(const QString& text, std::function<void()> onError) override {
      to.write(text, std::move(onError));
    }
    QCoro::Task<> disconnect() override { return to.disconnect(); }

   private:
    // Not owned: when a device is replaced and its Forward destroyed, the target lives on and can
    // still be fed.
    Connection& to;
  };

  SteppedClock clock;
  FakeApnDatabase database;
  std::shared_ptr<RecordingMeasurer::Calls> measured = std::make_shared<RecordingMeasurer::Calls>();
  // Declared after the clock, the database and the record, because its initializer refers to the
  // first two and its measurer factory shares the third.
  KavoRepository repository{KavoRepositoryDeps{
      .timers = clock,
      .apnDatabase = &database,
      .measurers = [this](KavoDevice&) { return std::make_unique<RecordingMeasurer>(measured); },
      .ntrip = {}}};
  std::vector<std::unique_ptr<TapConnection>> taps;
};

TEST_F(KavoRepositoryTest, TestDeviceIsASimulatedKavo100NotYetConnected) {
  KavoDevice& device = repository.newTestDevice();
  EXPECT_TRUE(QRegularExpression("^KAVO100\\d{10}$").match(device.name()).hasMatch())
      << device.name().toStdString();
  EXPECT_EQ(repository.device(), &device);
  // Time passes without a connect() call to show that the device does not connect by itself.
  pass(clock, 3s);
  // Before the first connection the state is empty, which is different from disconnected.
  EXPECT_FALSE(repository.state().has_value());
  EXPECT_FALSE(device.connection() && device.connection()->isConnected());
}

TEST_F(KavoRepositoryTest, StateGivesTheCurrentOneFirstThenEveryChange) {
  ConsoleCapture console;
  KavoDevice& device = repository.newTestDevice();
  std::vector<ConnectState> early;
  auto first = repository.listenState([&](ConnectState s) { early.push_back(s); });
  connect(device);
  EXPECT_EQ(early, std::vector<ConnectState>{ConnectState::connected});
  std::vector<ConnectState> late;
  auto second = repository.listenState([&](ConnectState s) { late.push_back(s); });
  // The clock has not moved since the listener was added, so the current state must be delivered
  // within listenState() itself. The first listener got nothing at that point, as there was no
  // state yet.
  EXPECT_EQ(late, std::vector<ConnectState>{ConnectState::connected});
  Started<bool> closing([](KavoDevice& d) -> QCoro::Task<bool> {
    co_await d.disconnect();
    co_return true;
  }(device));
  pass(clock, 5ms);
  EXPECT_EQ(late, (std::vector<ConnectState>{ConnectState::connected, ConnectState::disconnected}));
  EXPECT_FALSE(console.lines.filter("ConnectionState:Repository connected").isEmpty());
}

TEST_F(KavoRepositoryTest, StatusAndDataFollowTheSimulatedReceiver) {
  KavoDevice& device = repository.newTestDevice();
  int statuses = 0;
  QStringList chunks;
  auto status = repository.listenRtkStatus([&](const RtkStatus&) { ++statuses; });
  auto data = repository.listenData([&](const QString& chunk) { chunks.append(chunk); });
  connect(device);
  // The simulator sends its group once a second with 10 ms between texts, so 1100 ms reach the
  // GNGSA text, the third of the group.
  pass(clock, 1100ms);
  EXPECT_GT(statuses, 0);
  EXPECT_TRUE(chunks.contains("$GNGSA,M,3,30,21,01,07,08,,,,,,,,1.4,0.6,1.3*2F"));
}

TEST_F(KavoRepositoryTest, NothingFromAReplacedDeviceArrives) {
  FakeConnection oldLink;
  FakeConnection newLink;
  repository.setDevice(scriptedDevice(oldLink, "KAVO1000000000001"));
  connect(*repository.device());
  QStringList chunks;
  int statuses = 0;
  std::vector<ConnectState> states;
  auto data = repository.listenData([&](const QString& chunk) { chunks.append(chunk); });
  auto status = repository.listenRtkStatus([&](const RtkStatus&) { ++statuses; });
  auto state = repository.listenState([&](ConnectState s) { states.push_back(s); });
  // Drops the connected state that listenState() delivers on registration, so that anything found
  // later comes from the replacement.
  states.clear();
  // Queued on the old link, then the device is replaced before the loop turns.
  oldLink.feed("$OV,ECODE,19436.4,64,0,27,0.00392,0.00638,0.00703,1*77");
  repository.setDevice(scriptedDevice(newLink, "KAVO1000000000002"));
  pass(clock, 5ms);
  // The text above was already queued when the device changed; this one arrives afterwards. Both
  // must be dropped, though the old link itself is still alive.
  oldLink.feed("$OV,ECODE,19436.4,64,0,27,0.00392,0.00638,0.00703,1*77");
  pass(clock, 5ms);
  EXPECT_TRUE(chunks.isEmpty());
  EXPECT_EQ(statuses, 0);
  // Replacing a connected device must not reach state listeners as a disconnection.
  EXPECT_TRUE(states.empty());
  connect(*repository.device());
  newLink.feed("$OV,ECODE,19436.4,64,0,27,0.00392,0.00638,0.00703,1*77");
  pass(clock, 5ms);
  // The listeners added before the replacement now serve the new device without registering again,
  // and a count of exactly one shows that nothing is delivered twice.
  EXPECT_EQ(chunks.size(), 1);
  EXPECT_EQ(statuses, 1);
}

TEST_F(KavoRepositoryTest, PointMeasureWithoutADeviceReportsNoDeviceAtOnce) {
  std::vector<MeasureError> errors;
  repository.pointMeasure(
      {.onError = [&](MeasureError e) { errors.push_back(e); }, .onProgress = {}, .onResult = {}},
      10);
  // No time passes before this check, so the error must be reported inside pointMeasure().
  EXPECT_EQ(errors, std::vector<MeasureError>{MeasureError::noDevice});
  EXPECT_EQ(measured->started, 0);
}

TEST_F(KavoRepositoryTest, PointMeasureSwitchesDetailsOffAndCancelEndsIt) {
  FakeConnection link;
  repository.setDevice(scriptedDevice(link, "KAVO1000000000001"));
  connect(*repository.device());
  std::vector<MeasureError> errors;
  repository.pointMeasure(
      {.onError = [&](MeasureError e) { errors.push_back(e); }, .onProgress = {}, .onResult = {}},
      10);
  // This is the only text written. Its 68 is the XOR, in hexadecimal, of the characters between $
  // and *.
  EXPECT_EQ(link.written, QStringList{"$OV,SATEGSV,0*68"});
  EXPECT_EQ(measured->started, 1);
  EXPECT_EQ(measured->total, 10);
  // The recorder's cancel() calls the onError it was given, and the repository must hand that
  // error to the caller and destroy the measurer.
  repository.cancelMeasure();
  EXPECT_EQ(errors, std::vector<MeasureError>{MeasureError::cancel});
  EXPECT_EQ(measured->destroyed, 1);
  // A result, too, is handed on and then ends the measurement.
  std::vector<double> points;
  repository.pointMeasure({.onError = {},
                           .onProgress = {},
                           .onResult = [&](const GpsPoint& p) { points.push_back(p.lat); }},
                          3);
  // start() has replaced the stored callbacks with those of the second measurement, so this result
  // goes to points.
  measured->callbacks.onResult(GpsPoint{.lat = 22.5, .lon = 0, .alt = 0});
  EXPECT_EQ(points, std::vector<double>{22.5});
  // One for the cancelled measurement and one for this finished one.
  EXPECT_EQ(measured->destroyed, 2);
}

}  // namespace
}  // namespace kavo::test
