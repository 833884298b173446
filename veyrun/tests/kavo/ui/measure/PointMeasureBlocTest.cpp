/*
 * Tests a point measurement from the receiver's sentences to the stored point, the toast, the
 * speech and the name proposed next. A test calls open(), which builds the bloc and its feedback
 * and starts recording states and messages, then feeds sentences so that the bloc knows the
 * solution type, and then adds events. States change at once while messages come on a later turn
 * of the event loop, so drainEvents() or passUntil() has to run before messages are checked. Time
 * stands still unless the stepped clock is moved. The recorded vectors are never cleared within a
 * test, so a second open() appends to them.
 */
#include "kavo/ui/measure/PointMeasureBloc.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUuid>

#include "BuildPath.h"
#include "TimeFactor.h"
#include "app/Preferences.h"
#include "kavo/common/log/LogTestFolder.h"
#include "kavo/data/ProjectRepository.h"
#include "kavo/data/config/KavoConfigManager.h"
#include "kavo/rtk/core/ReceiverTestWorld.h"
#include "kavo/rtk/core/RtkTestDoubles.h"
#include "kavo/rtk/device/KavoRepository.h"
#include "kavo/support/TransformationStandIn.h"
#include "kavo/tts/support/SpeechDoubles.h"
#include "kavo/ui/KavoToast.h"
#include "kavo/ui/measure/PointMeasureFeedback.h"
#include "support/MemorySecureStore.h"
#include "support/TempFolders.h"
#include "widgets/overlay/ToastService.h"

namespace kavo::test {
namespace {

using namespace std::chrono_literals;
using veyrun::test::SteppedClock;

QStringList fixtureLines() {
  QFile file(QString(VEYRUN_POINT_MEASURE_FIXTURE));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QStringList out;
  for (const QString& line : QString::fromLatin1(file.readAll()).split('\n')) {
    // Lines that do not start with a dollar sign, such as blank ones, are dropped, so the indexes
    // used in the tests count sentences and not lines of the file.
    if (line.startsWith('$')) out.append(line);
  }
  return out;
}

// python3-nmea2's mean of the first `total` fixed samples of the fixture.
QJsonObject pythonMean(int total) {
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QString(VEYRUN_POINT_MEAN_SCRIPT), QString(VEYRUN_POINT_MEASURE_FIXTURE),
                QString::number(total)});
  // The limit is in real time, scaled for slow machines, because the script is a separate process
  // that the stepped clock does not govern.
  EXPECT_TRUE(python.waitForFinished(veyrun_test::scaledMs(20000)));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Passes each call on to a connection it does not own. The device wants to own its connection,
// while the fixture must keep the link to feed it, so the device is given this wrapper instead.
class Forward final : public Connection {
 public:
  explicit Forward(Connection& to) : to(to) {}
  veyrun::Broadcast<QString>& data() override { return to.data(); }
  veyrun::Broadcast<ConnectState>& connectState() override { return to.connectState(); }
  bool isConnected() const override { return to.isConnected(); }
  QCoro::Task<bool> connect() override { return to.connect(); }
  void write(const QString& text, std::function<void()> onError) override {
    to.write(text, std::move(onError));
  }
  QCoro::Task<> disconnect() override { return to.disconnect(); }

 private:
  // The target must outlive the wrapper. In the fixture it does, as link is declared before the
  // receivers that own the device.
  Connection& to;
};

// The controller on a receiver behind a scripted link that samples with the real sampler,
// the module's store in a temporary folder with the loopback transformation stand-in, the
// configuration on a real preference file, a recording speech engine and the shell's toasts.
class PointMeasureBlocTest : public ::testing::Test {
 protected:
  PointMeasureBlocTest() {
    auto device =
        std::make_unique<KavoDevice>(QStringLiteral("KAVO1000000000001"),
                                     std::make_unique<Forward>(link), receivers.proxyDeps());
    // The device has to be in place before the next line, which reaches it through the repository.
    receivers.setDevice(std::move(device));
    // The task starts here and finishes only as the clock is moved, which passUntil() does for up
    // to 6 seconds.
    Started<bool> connecting(receivers.device()->connect());
    EXPECT_TRUE(passUntil(
        clock, [&] { return connecting.done(); }, 6s));
  }

  // Makes the controller; `withProject` resolves the current project first, so points can be
  // stored.
  void open(bool withProject = true, SpeechEngine* engine = nullptr) {
    // With false the project stays unresolved, which is how a test gets a store that refuses
    // points.
    if (withProject) {
      EXPECT_TRUE(projects.currentProject());
    }
    bloc = std::make_unique<PointMeasureBloc>(
        PointMeasureDeps{.receivers = receivers, .projects = projects, .configs = configs});
    // Holds a reference to the bloc, so it is made after it and must be reset before it.
    feedback = std::make_unique<PointMeasureFeedback>(
        PointMeasureFeedback::Deps{.bloc = *bloc,
                                   .speech = engine ? *engine : static_cast<SpeechEngine&>(speech),
                                   .toasts = toasts,
                                   .openPoint = [this](const QString& id) { opened.append(id); }});
    // Both listeners are attached before the first event, so what InitialPointMeasure causes is
    // recorded as well.
    states = bloc->listenState([this](const PointMeasureState& s) { seen.push_back(s); });
    notices = bloc->listenNotice([this](const PointMeasureMessage& m) { messages.push_back(m); });
    bloc->add(InitialPointMeasure{});
    drainEvents();
  }

  void feed(const QStringList& sentences) {
    QString text;
    for (const QString& sentence : sentences) text += sentence + QStringLiteral("\r\n");
    // Cutting at 37 characters splits sentences at arbitrary places, so the receiver has to
    // reassemble them before it can parse one.
    for (qsizetype at = 0; at < text.size(); at += 37) link.feed(text.mid(at, 37));
    drainEvents();
  }

  // The receiver reports a fixed solution with 24 satellites (the fixture's first record).
  void fixed() { feed(fixtureLines().mid(0, 1)); }

  std::vector<PointMeasureMessageType> types() const {
    std::vector<PointMeasureMessageType> out;
    for (const auto& m : messages) out.push_back(m.type);
    return out;
  }
  // Looks at the last message alone. A measurement counts as over once success or error is the
  // latest, so an older result followed by a new start does not count.
  bool ended() const {
    return !messages.empty() && (messages.back().type == PointMeasureMessageType::measureSuccess ||
                                 messages.back().type == PointMeasureMessageType::measureError);
  }
  // Searches the whole recorded history, because a bloc that entered measuring and left again at
  // once would look idle in its current state.
  bool everMeasuring() const {
    return std::any_of(seen.begin(), seen.end(), [](const PointMeasureState& s) {
      return s.measureState == MeasureState::measuring;
    });
  }
  double storedDeviceHeight() { return (*configs.get<DeviceInfoConfig>())->deviceHeight(); }
  // Asking for the current project resolves it, so a test that depends on open(false) must not
  // call this before its point has been refused.
  std::vector<CoordPoint> storedPoints() {
    auto project = projects.currentProject();
    return project ? project->points : std::vector<CoordPoint>{};
  }

  SteppedClock clock;
  veyrun::test::TempFolders folders;
  std::map<QString, QString> entries;
  veyrun::test::MemorySecureStore secrets{entries};
  TransformationStandIn standIn;
  ProjectRepository projects{secrets, [this] {
                               TransformationSettings s;
                               s.port = standIn.port();
                               s.timeoutMs = 1500;
                               return s;
                             }()};
  veyrun::Preferences preferences{folders.path("prefs.ini")};
  KavoConfigManager configs{preferences};
  FakeApnDatabase database;
  FakeConnection link;
  KavoRepository receivers{KavoRepositoryDeps{.timers = clock,
                                              .apnDatabase = &database,
                                              .measurers = PointMeasureHelper::factory(),
                                              .ntrip = {}}};
  veyrun::ToastService toasts{clock};
  RecordingSpeechEngine speech;
  // Declared before feedback, which refers to it, so that feedback is destroyed first.
  std::unique_ptr<PointMeasureBloc> bloc;
  std::unique_ptr<PointMeasureFeedback> feedback;
  veyrun::Subscription states;
  veyrun::Subscription notices;
  std::vector<PointMeasureState> seen;
  std::vector<PointMeasureMessage> messages;
  QStringList opened;
};

TEST_F(PointMeasureBlocTest, tenFixedSamplesAreStoredReducedToTheMarkAndTheNameAdvances) {
  // Set up before anything runs, so that the logged message lines checked at the end are caught.
  ConsoleCapture console;
  open();
  fixed();
  ASSERT_EQ(bloc->state().gpsState, GpsState::fixedSolution);
  EXPECT_EQ(bloc->state().solSatellite, 24);
  bloc->add(PointNameChanged{QStringLiteral("P09")});
  // With this choice the measurement aims for ten samples, as the progress pairs below confirm.
  bloc->add(SamplingTimesChanged{1});
  bloc->add(AntennaHeightChanged{QStringLiteral("1.5")});
  // Typing does not store the height; starting does.
  EXPECT_EQ(storedDeviceHeight(), 0.0);
  bloc->add(StartPointMeasure{});
  // Read with no event loop turn in between: the height is written while the start event is
  // handled, not when the result arrives.
  EXPECT_EQ(storedDeviceHeight(), 1.5);
  EXPECT_EQ(bloc->state().measureState, MeasureState::measuring);
  // Messages arrive on a later turn of the event loop.
  EXPECT_TRUE(messages.empty());
  drainEvents();
  ASSERT_EQ(types(), std::vector{PointMeasureMessageType::measureStart});

  const QStringList lines = fixtureLines();
  // Finds the tenth sample by its time text. If no sentence has it, value(0) gives an empty
  // string, indexOf() gives -1 and the next check stops the test.
  const auto lastSample = lines.indexOf(lines.filter("081215.00").value(0));
  ASSERT_GT(lastSample, 0);
  // The link falls silent right after the tenth sample.
  feed(lines.mid(0, lastSample + 1));
  // Saving goes on after the last sample arrives, so the clock is stepped until a final message
  // appears, for 10 seconds at most.
  ASSERT_TRUE(passUntil(
      clock, [&] { return ended(); }, 10s));

  // Progress is compared as a whole list, from 1 of 10 to 10 of 10, so a skipped, repeated or
  // misordered count fails.
  std::vector<MeasureProgress> progress;
  for (const auto& m : messages) {
    if (m.type == PointMeasureMessageType::measuring)
      progress.push_back(std::get<MeasureProgress>(m.data));
  }
  std::vector<MeasureProgress> counted;
  for (int n = 1; n <= 10; ++n) counted.push_back({n, 10});
  EXPECT_EQ(progress, counted);
  ASSERT_EQ(messages.back().type, PointMeasureMessageType::measureSuccess);
  const auto& sent = std::get<CoordPoint>(messages.back().data);

  // The expected mean comes from a separate program reading the same fixture, so an error in the
  // C++ averaging cannot hide in the expected value.
  const QJsonObject expected = pythonMean(10);
  // The point is looked up in the store by the id in the message, so the checks below apply to
  // what was saved and not to what was announced.
  auto found = projects.findPoint(sent.id);
  ASSERT_TRUE(found && *found);
  const CoordPoint& point = **found;
  EXPECT_EQ(point.name, QStringLiteral("P09"));
  EXPECT_EQ(point.type, QStringLiteral("measuring"));
  EXPECT_EQ(point.originalCoordSystem, QStringLiteral("BLH"));
  ASSERT_TRUE(point.blh);
  EXPECT_NEAR(point.blh->b, expected["lat"].toDouble(), 1e-9);
  EXPECT_NEAR(point.blh->l, expected["lon"].toDouble(), 1e-9);
  // The antenna sits above the mark, so its height is taken off the mean altitude: a mean of 50.0
  // with an antenna of 1.5 would be stored as 48.5.
  EXPECT_NEAR(point.blh->h, expected["alt"].toDouble() - 1.5, 1e-9);
  EXPECT_EQ(point.deviceHeight, 1.5);
  EXPECT_EQ(point.deviceHeightType, QStringLiteral("antennaHeight"));
  // The satellites of the last position status: the tenth sample's.
  EXPECT_EQ(point.solSatellite, lines[lastSample].split(',')[7].toInt());
  // Text that is not a UUID parses to a null one, so this check has to hold before the version
  // means anything.
  EXPECT_FALSE(QUuid::fromString(point.id).isNull());
  EXPECT_EQ(QUuid::fromString(point.id).version(), QUuid::Random);

  EXPECT_EQ(speech.spoken, QStringList{QStringLiteral("saved")});
  EXPECT_EQ(toasts.toastText(), QStringLiteral("saved"));
  EXPECT_EQ(toasts.toastColor(), hintColor(HintLevel::normal));
  EXPECT_EQ(opened, QStringList{point.id});
  EXPECT_EQ(bloc->state().measureState, MeasureState::idle);
  // The trailing number goes up by one and keeps its width: P09 becomes P10.
  EXPECT_EQ(bloc->state().name, PointName::dirty(QStringLiteral("P10")));
  EXPECT_FALSE(
      console.lines.filter("PointMeasureMessage:PointMeasureMessageType.measureStart").isEmpty());

  // A late slide after the success reports nothing.
  bloc->add(StopPointMeasure{});
  drainEvents();
  EXPECT_EQ(messages.back().type, PointMeasureMessageType::measureSuccess);
}

TEST_F(PointMeasureBlocTest, aSpeechEngineThatFailsToStartChangesNothingElseAfterASuccess) {
  FailingSpeechEngine failing;
  open(true, &failing);
  fixed();
  bloc->add(PointNameChanged{QStringLiteral("7-8")});
  bloc->add(StartPointMeasure{});
  // The whole recording is fed here, so unlike in the test above sentences keep coming after the
  // last sample needed.
  feed(fixtureLines());
  ASSERT_TRUE(passUntil(
      clock, [&] { return ended(); }, 10s));
  ASSERT_EQ(messages.back().type, PointMeasureMessageType::measureSuccess);
  // One attempt shows that speech was tried and not repeated; the toast, the opened point and the
  // stored point must come regardless.
  EXPECT_EQ(failing.attempts, 1);
  EXPECT_EQ(toasts.toastText(), QStringLiteral("saved"));
  EXPECT_EQ(opened.size(), 1);
  // Only the digits at the end advance, so the 7 and the dash stay as typed.
  EXPECT_EQ(bloc->state().name.value(), QStringLiteral("7-9"));
  EXPECT_EQ(storedPoints().size(), 1u);
}

TEST_F(PointMeasureBlocTest, aPointTheStoreRefusesEndsTheMeasurementWithAnErrorToast) {
  // Created before the bloc so that the error it logs lands in a folder this test can read.
  const LogTestFolder logs;
  // No current project was resolved: the store refuses the point.
  open(false);
  fixed();
  bloc->add(PointNameChanged{QStringLiteral("A")});
  bloc->add(StartPointMeasure{});
  feed(fixtureLines());
  ASSERT_TRUE(passUntil(
      clock, [&] { return ended(); }, 10s));
  ASSERT_EQ(messages.back().type, PointMeasureMessageType::measureError);
  // Sampling itself succeeds here; the error comes from the save that follows it, and the bloc
  // must return to idle all the same.
  EXPECT_EQ(std::get<Error>(messages.back().data), Error::saveFailed);
  EXPECT_EQ(bloc->state().measureState, MeasureState::idle);
  EXPECT_EQ(toasts.toastText(), QStringLiteral("Operation failed"));
  EXPECT_EQ(toasts.toastColor(), hintColor(HintLevel::error));
  EXPECT_TRUE(speech.spoken.isEmpty());
  EXPECT_TRUE(opened.isEmpty());
  // The name stays for the next try.
  EXPECT_EQ(bloc->state().name.value(), QStringLiteral("A"));
  const QString log = QString::fromUtf8(logs.read(QStringLiteral("rtk_0.txt")));
  // The log has to name both the source and the reason, since the user sees nothing more than a
  // general failure text.
  EXPECT_TRUE(log.contains(QStringLiteral("PointMeasureBloc:")) &&
              log.contains(QStringLiteral("addPoint failed: no current project")))
      << log.toStdString();
}

TEST_F(PointMeasureBlocTest, withoutAFixedSolutionStartOnlyWarns) {
  open();
  // A float solution.
  feed(fixtureLines().mid(2, 1));
  // Confirms the float solution before starting; without it the refusal below could be due to no
  // solution having arrived at all.
  ASSERT_EQ(bloc->state().gpsState, GpsState::floatSolution);
  bloc->add(PointNameChanged{QStringLiteral("P1")});
  bloc->add(AntennaHeightChanged{QStringLiteral("2")});
  bloc->add(StartPointMeasure{});
  drainEvents();
  ASSERT_EQ(types(), std::vector{PointMeasureMessageType::measureError});
  EXPECT_EQ(std::get<Error>(messages[0].data), Error::gpsUnavailable);
  EXPECT_EQ(toasts.toastText(), QStringLiteral("GPS non-fixed solution"));
  EXPECT_EQ(toasts.toastColor(), hintColor(HintLevel::warning));
  EXPECT_FALSE(everMeasuring());
  // A height of 2 was typed, but a refused start must not write it to the preferences.
  EXPECT_EQ(storedDeviceHeight(), 0.0);
  // Nothing samples: fixed records change nothing now.
  feed(fixtureLines());
  // Still the one warning, so the refused start left no sampler behind that would begin once the
  // solution becomes fixed.
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(PointMeasureBlocTest, withoutAReceiverStartWarnsAndNeverMeasures) {
  open();
  fixed();
  // Removed after a fixed solution was reported, so the missing receiver is what the start has to
  // complain about.
  receivers.setDevice(nullptr);
  bloc->add(PointNameChanged{QStringLiteral("P1")});
  bloc->add(StartPointMeasure{});
  drainEvents();
  ASSERT_EQ(types(), std::vector{PointMeasureMessageType::measureError});
  EXPECT_EQ(std::get<Error>(messages[0].data), Error::noDevice);
  EXPECT_EQ(toasts.toastText(), QStringLiteral("No device"));
  // Checked over the recorded states, so not even a brief switch to measuring is allowed.
  EXPECT_FALSE(everMeasuring());
  EXPECT_EQ(bloc->state().measureState, MeasureState::idle);
}

TEST_F(PointMeasureBlocTest, theSlideCancelsAndNothingIsStored) {
  open();
  fixed();
  bloc->add(PointNameChanged{QStringLiteral("P1")});
  bloc->add(SamplingTimesChanged{1});
  bloc->add(StartPointMeasure{});
  // Too few sentences for ten samples, so the measurement is still open when the link goes quiet.
  feed(fixtureLines().mid(0, 4));
  // The receiver is lost: the count waits.
  pass(clock, 3s);
  // Three seconds of silence neither finish nor fail the measurement; it takes the stop event to
  // end it.
  EXPECT_EQ(bloc->state().measureState, MeasureState::measuring);
  bloc->add(StopPointMeasure{});
  drainEvents();
  ASSERT_EQ(messages.back().type, PointMeasureMessageType::measureError);
  EXPECT_EQ(std::get<Error>(messages.back().data), Error::cancel);
  EXPECT_EQ(toasts.toastText(), QStringLiteral("measurement termination"));
  EXPECT_EQ(bloc->state().measureState, MeasureState::idle);
  // Enough sentences for a complete measurement arrive after the cancellation, so a sampler still
  // running would store a point and speak.
  feed(fixtureLines());
  pass(clock, 2s);
  EXPECT_TRUE(storedPoints().empty());
  EXPECT_TRUE(speech.spoken.isEmpty());
}

TEST_F(PointMeasureBlocTest, theStoredHeightIsPresetAndBadHeightTextKeepsThePreviousHeight) {
  (*configs.get<DeviceInfoConfig>())->setDeviceHeight(1.8);
  open();
  // The height was written to the preferences before open(), so the bloc must have read it while
  // starting.
  EXPECT_EQ(bloc->state().antennaHeight, 1.8);
  struct Case {
    const char* text;
    double height;
  };
  // The cases run in order on one bloc, and each starts from the height the last one left. "1.2."
  // is not a number, so 2.25 stays; empty text means 0.0; "3." reads as 3.0; and "abc" leaves that
  // 3.0 in place.
  for (const Case& c :
       {Case{"2.25", 2.25}, Case{"1.2.", 2.25}, Case{"", 0.0}, Case{"3.", 3.0}, Case{"abc", 3.0}}) {
    bloc->add(AntennaHeightChanged{QString::fromLatin1(c.text)});
    EXPECT_EQ(bloc->state().antennaHeight, c.height) << c.text;
  }
}

TEST_F(PointMeasureBlocTest, aControllerClosedOrGoneMidwayIsNotTouchedByTheMeasurement) {
  open();
  fixed();
  bloc->add(PointNameChanged{QStringLiteral("P1")});
  bloc->add(StartPointMeasure{});
  feed(fixtureLines().mid(0, 4));
  // Counted while the measurement is under way, so anything sent after close() shows as a larger
  // number.
  const auto before = messages.size();
  bloc->close();
  feed(fixtureLines());
  pass(clock, 2s);
  EXPECT_EQ(messages.size(), before);
  EXPECT_TRUE(speech.spoken.isEmpty());
  // The next measurement on a new controller after the old one is gone.
  feedback.reset();
  // Follows the reset of feedback, which still refers to the bloc.
  bloc.reset();
  // The first measurement was never stopped by an event, so it is cancelled at the receiver before
  // another is started on the same device.
  receivers.cancelMeasure();
  open();
  fixed();
  bloc->add(PointNameChanged{QStringLiteral("P1")});
  bloc->add(StartPointMeasure{});
  // No event loop turn lies between the start and these resets, so the start message may still be
  // waiting for delivery when both objects are gone.
  feedback.reset();
  bloc.reset();
  // The receiver outlives the bloc and goes on getting samples, so whatever the measurement
  // reports back must cope with there being no one to receive it.
  feed(fixtureLines());
  pass(clock, 2s);
  EXPECT_TRUE(speech.spoken.isEmpty());
}

}  // namespace
}  // namespace kavo::test
