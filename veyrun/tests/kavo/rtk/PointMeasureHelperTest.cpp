/*
 * Averages fixed positions into one point and compares it with a mean that a separate python
 * script works out from the same fixture. Sentences enter the fake link, pass through the device's
 * framing and decoding to the sampler, and come back as callbacks that the fixture stores in
 * vectors. A measurement must be started before its sentences are fed, because earlier records do
 * not count. Several tests cut the fixture by index, so its order matters: the first four
 * sentences hold exactly two fixed samples.
 */
#include "kavo/rtk/PointMeasureHelper.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include "BuildPath.h"

#include "TimeFactor.h"
#include "kavo/rtk/core/ReceiverTestWorld.h"
#include "kavo/rtk/core/RtkTestDoubles.h"
#include "kavo/rtk/device/KavoRepository.h"

namespace kavo::test {
namespace {

using namespace std::chrono_literals;
using veyrun::test::SteppedClock;

// A degree of latitude is about 111 km, so this is roughly 0.1 mm on the ground, room for
// floating-point rounding and little else.
constexpr double degreeTolerance = 1e-9;

// The fixture's sentences, in order.
QStringList fixtureSentences() {
  QFile file(QString(VEYRUN_POINT_MEASURE_FIXTURE));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QStringList out;
  for (const QString& line : QString::fromLatin1(file.readAll()).split('\n')) {
    if (line.startsWith('$')) out.append(line);
  }
  return out;
}

// The expected mean of the first `total` fixed samples, computed by python3-nmea2.
QJsonObject pythonMean(int total) {
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QString(VEYRUN_POINT_MEAN_SCRIPT), QString(VEYRUN_POINT_MEASURE_FIXTURE),
                QString::number(total)});
  // A failed check does not stop the function. If the script printed nothing, the returned object
  // is empty and its numbers read as 0.
  EXPECT_TRUE(python.waitForFinished(veyrun_test::scaledMs(20000)));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// One receiver on a scripted link, current in a repository that samples with the real sampler.
class PointMeasureTest : public ::testing::Test {
 protected:
  PointMeasureTest() {
    // The device owns its connection, while the tests must keep feeding link, so it gets a Forward
    // that merely refers to the member.
    auto device =
        std::make_unique<KavoDevice>(QStringLiteral("KAVO1000000000001"),
                                     std::make_unique<Forward>(link), repository.proxyDeps());
    repository.setDevice(std::move(device));
    Started<bool> connecting(repository.device()->connect());
    // Connecting advances with the stepped clock, so time is pushed on until the task ends, for at
    // most 6 s. gtest's ASSERT macros cannot be used in a constructor, hence EXPECT.
    EXPECT_TRUE(passUntil(
        clock, [&] { return connecting.done(); }, 6s));
  }

  // Sends the sentences in uneven chunks through the receiver's framing and decoders.
  void feed(const QStringList& sentences) {
    QString text;
    for (const QString& sentence : sentences) text += sentence + QStringLiteral("\r\n");
    // The cuts ignore sentence borders: 80 characters plus the line end make 82, which spread over
    // at least three chunks of 37.
    for (qsizetype at = 0; at < text.size(); at += 37) link.feed(text.mid(at, 37));
    // Records are dispatched by queued events; without this the callbacks would not have run when
    // a test looks at the vectors.
    drainEvents();
  }

  MeasureCallbacks recording() {
    return {.onError = [this](MeasureError e) { errors.push_back(e); },
            .onProgress = [this](int n, int total) { progress.emplace_back(n, total); },
            .onResult = [this](const GpsPoint& p) { results.push_back(p); }};
  }

  // Passes calls on to a connection it does not own. data() and connectState() return the target's
  // own broadcasts, so what link emits reaches listeners that subscribed through the device.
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
    Connection& to;
  };

  SteppedClock clock;
  FakeApnDatabase database;
  FakeConnection link;
  // Declared after the clock, database and link so that it is destroyed before them; its device
  // refers to link until the end.
  KavoRepository repository{KavoRepositoryDeps{.timers = clock,
                                               .apnDatabase = &database,
                                               .measurers = PointMeasureHelper::factory(),
                                               .ntrip = {}}};
  std::vector<MeasureError> errors;
  std::vector<std::pair<int, int>> progress;
  std::vector<GpsPoint> results;
};

// The progress expected when no sample is lost or counted twice: counting(3) is {1,3}, {2,3},
// {3,3}.
std::vector<std::pair<int, int>> counting(int total) {
  std::vector<std::pair<int, int>> out;
  for (int n = 1; n <= total; ++n) out.emplace_back(n, total);
  return out;
}

void expectMean(const GpsPoint& point, const QJsonObject& expected) {
  EXPECT_NEAR(point.lat, expected["lat"].toDouble(), degreeTolerance);
  EXPECT_NEAR(point.lon, expected["lon"].toDouble(), degreeTolerance);
  EXPECT_NEAR(point.alt, expected["alt"].toDouble(), 1e-9);
}

TEST_F(PointMeasureTest, tenFixedSamplesGiveThePlainMeanOnTheLastOne) {
  const QStringList sentences = fixtureSentences();
  const QJsonObject expected = pythonMean(10);
  ASSERT_EQ(expected["count"].toInt(), 10);
  ConsoleCapture console;
  repository.pointMeasure(recording(), 10);
  // The link falls silent right after the tenth sample: the point must still arrive.
  const auto lastSample = sentences.indexOf(sentences.filter("081215.00").value(0));
  // indexOf() gives -1 when no sentence carries that time, so a changed fixture stops here instead
  // of feeding a wrong slice.
  ASSERT_GT(lastSample, 0);
  feed(sentences.mid(0, lastSample + 1));
  EXPECT_EQ(progress, counting(10));
  ASSERT_EQ(results.size(), 1u);
  expectMean(results[0], expected);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(console.lines.filter("PointMeasureHelper:info:").size(), 10);
  const QStringList resultLines = console.lines.filter("PointMeasureHelper:result:GpsPoint{lat: ");
  ASSERT_EQ(resultLines.size(), 1);
  EXPECT_TRUE(resultLines[0].contains(", lon: ") && resultLines[0].contains(", alt: "));
  const QStringList onResult = console.lines.filter("PointMeasureHelper:_onResult:");
  ASSERT_EQ(onResult.size(), 1);
  EXPECT_TRUE(onResult[0].contains("utc: 08:12:15.00")) << onResult[0].toStdString();
  EXPECT_FALSE(console.lines.filter("PointMeasureHelper:destroy").isEmpty());

  // Nothing more is reported: neither later records nor a late cancel.
  feed(sentences.mid(lastSample + 1));
  feed(sentences);
  repository.cancelMeasure();
  EXPECT_EQ(results.size(), 1u);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(console.lines.filter("PointMeasureHelper:cancel").isEmpty());
}

TEST_F(PointMeasureTest, skippedRecordsDoNotMoveTheCount) {
  // Float, single, empty latitude, empty altitude, a bad checksum, GSA and GSV lie between
  // the first five fixed samples.
  repository.pointMeasure(recording(), 5);
  // The whole fixture is fed for five samples, so progress must also stop at {5,5} while further
  // records arrive.
  feed(fixtureSentences());
  EXPECT_EQ(progress, counting(5));
  ASSERT_EQ(results.size(), 1u);
  expectMean(results[0], pythonMean(5));
}

TEST_F(PointMeasureTest, recordsBeforeStartAndASecondStartChangeNothing) {
  PointMeasureHelper helper(*repository.device());
  feed(fixtureSentences());
  helper.start(3, recording());
  std::vector<GpsPoint> secondResults;
  // If this second start took over, its total of 1 would finish it on the first fixed sample. It
  // must be dropped while the first is measuring, so progress goes on counting towards 3.
  helper.start(1, {.onError = {}, .onProgress = {}, .onResult = [&](const GpsPoint& p) {
                     secondResults.push_back(p);
                   }});
  EXPECT_TRUE(progress.empty());
  feed(fixtureSentences().mid(0, 4));
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}}));
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(secondResults.empty());
  EXPECT_EQ(helper.state(), MeasureState::measuring);
}

TEST_F(PointMeasureTest, cancelEndsOnceAndNoResultFollows) {
  ConsoleCapture console;
  repository.pointMeasure(recording(), 10);
  feed(fixtureSentences().mid(0, 4));
  repository.cancelMeasure();
  repository.cancelMeasure();
  EXPECT_EQ(errors, std::vector<MeasureError>{MeasureError::cancel});
  feed(fixtureSentences());
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(progress.size(), 2u);
  EXPECT_EQ(console.lines.filter("PointMeasureHelper:cancel").size(), 1);
}

TEST_F(PointMeasureTest, theReceiverLostMidwayLeavesTheMeasurementWaiting) {
  repository.pointMeasure(recording(), 10);
  feed(fixtureSentences().mid(0, 4));
  // Nothing arrives for a while; the sampler has no time limit.
  pass(clock, 5s);
  EXPECT_EQ(progress.size(), 2u);
  EXPECT_TRUE(errors.empty());
  // The error shows that the measurement was still active after the silence, since cancelling a
  // finished one reports nothing.
  repository.cancelMeasure();
  EXPECT_EQ(errors, std::vector<MeasureError>{MeasureError::cancel});
}

TEST(GpsPointText, numbersTakeTheStandardTextForm) {
  // Whole numbers keep their ".0", and the exponent has no padding: 1e-7, not 1e-07.
  EXPECT_EQ((GpsPoint{.lat = 30.5, .lon = -104.0, .alt = 1e-7}).toString(),
            "GpsPoint{lat: 30.5, lon: -104.0, alt: 1e-7}");
}

}  // namespace
}  // namespace kavo::test
