/*
 * Drives MarkerSplitter with streams in which payloads lie between markers, and checks that it
 * gives intact payloads once and in order, even after markers are lost, added or split between
 * chunks. SplitCase rows go through feedAll into one parameterised test, and separate tests cover
 * chunk size, the buffer cap and clear. The same marker opens and closes a payload, so one marker
 * too many or too few can shift the pairing. Payload shape, tested here through hasPayloadShape,
 * tells real payloads from the bytes between wrongly paired markers.
 */
#include "slam/src/protocol/MarkerSplitter.h"

#include <string>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "QtEnvelopes.h"
#include "slam/src/protocol/PayloadShape.h"

namespace veyrun {
namespace {

using payloads::markerEnvelope;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// One stream and what it must give. The last two fields default to zero, so a row leaves them out
// when no payload is due before the last chunk and the stream stays in step.
struct SplitCase {
  std::string name;
  SlamDataType kind;
  QList<QByteArray> chunks;
  QList<QByteArray> expected;
  // How many payloads the chunks before the last one may already give.
  qsizetype beforeLast = 0;
  // How often the stream must get back in step.
  qint64 resyncs = 0;
};

void PrintTo(const SplitCase& row, std::ostream* out) {
  *out << row.name;
}

// Feeds the chunks one by one; returns all payloads and what the chunks before the last gave.
std::pair<QList<QByteArray>, qsizetype> feedAll(MarkerSplitter& splitter,
                                                const QList<QByteArray>& chunks) {
  QList<QByteArray> all;
  qsizetype beforeLast = 0;
  for (qsizetype i = 0; i < chunks.size(); ++i) {
    for (QByteArray& payload : splitter.feed(chunks[i])) all.append(std::move(payload));
    // The count is taken after each chunk but the last, so it ends as the total before that chunk.
    // A single chunk leaves it at 0.
    if (i + 1 < chunks.size()) beforeLast = all.size();
  }
  return {all, beforeLast};
}

// Collects the warnings for the life of the object.
class MarkerWarnings {
 public:
  MarkerWarnings() {
    lines().clear();
    previous = qInstallMessageHandler(&MarkerWarnings::handle);
  }
  ~MarkerWarnings() { qInstallMessageHandler(previous); }
  // A copy would put the previous handler back when it dies, while the original still expects to
  // collect.
  MarkerWarnings(const MarkerWarnings&) = delete;
  MarkerWarnings& operator=(const MarkerWarnings&) = delete;
  static QStringList& lines() {
    static QStringList captured;
    return captured;
  }

 private:
  static void handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg) lines().append(text);
  }
  QtMessageHandler previous = nullptr;
};

QByteArray cloudOf(float x) {
  // The header holds a lone '#', as binary payloads may.
  std::array<std::uint8_t, 16> header{};
  header[3] = '#';
  const std::vector<payloads::XyzPoint> points{{x, 2, 3}, {4, 5, 6}};
  return payloads::toQByteArray(payloads::rawCloud(points, header));
}

QByteArray poseOf(double x) {
  const payloads::Pose pose{.x = x, .y = 2, .z = 3};
  return payloads::toQByteArray(payloads::poses(std::span(&pose, 1)));
}

QByteArray frameOf(float x) {
  const std::vector<payloads::ColouredPoint> points{{.x = x, .red = 200}, {.x = 2}};
  return payloads::toQByteArray(payloads::composedFrame({.x = 4}, points));
}

// Globals in one file are initialised from top to bottom, so marker must stay above
// afterALostMarker and embedding, which are built from it.
const QByteArray cloud = cloudOf(1);
const QByteArray pose = poseOf(1);
// Seven bytes that begin and end with '#', so two matches can share a byte. In "#ORVEL" followed
// by an envelope, a marker is found at offset 0 and the true one at offset 6.
const QByteArray marker = "#ORVEL#";

// The division rounds down and the last piece takes the rest: 17 bytes split into 5, 5 and 7.
QList<QByteArray> thirds(const QByteArray& bytes) {
  const qsizetype third = bytes.size() / 3;
  return {bytes.left(third), bytes.mid(third, third), bytes.mid(2 * third)};
}

QByteArray enveloped(const QList<QByteArray>& payloads) {
  QByteArray stream;
  for (const QByteArray& payload : payloads) stream += markerEnvelope(payload);
  return stream;
}

QList<QByteArray> posesFrom(int first, int count) {
  QList<QByteArray> list;
  for (int i = 0; i < count; ++i) list.append(poseOf(first + i));
  return list;
}

class MarkerSplitterCases : public ::testing::TestWithParam<SplitCase> {};

TEST_P(MarkerSplitterCases, givesEachPayloadOnceInStreamOrder) {
  const MarkerWarnings warnings;
  MarkerSplitter splitter(GetParam().kind, "test");
  const auto [payloads, beforeLast] = feedAll(splitter, GetParam().chunks);
  EXPECT_THAT(payloads, ElementsAreArray(GetParam().expected));
  EXPECT_EQ(beforeLast, GetParam().beforeLast);
  EXPECT_EQ(splitter.resynchronisations(), GetParam().resyncs);
  // One line for each time the stream got back in step, and none while it stays in step.
  EXPECT_EQ(warnings.lines().filter("back in step").size(), GetParam().resyncs)
      << warnings.lines().join('\n').toStdString();
}

// The measured loss: after one lost marker every later payload came out empty.
const QByteArray p3a = poseOf(3.1);
const QByteArray p3b = poseOf(3.2);
// One marker is missing between p3a and p3b. Strict pairing would take p3a, skip p3b, then pair
// the marker after p3b with the one opening poseOf(4) and find nothing between them, and so on
// down the stream. The row using this expects one return to step and seven payloads, five of them
// by the end of the second chunk: p3a, p3b and the poses 4, 5 and 6.
const QList<QByteArray> afterALostMarker{marker + p3a + marker + p3b + marker,
                                         enveloped({poseOf(4), poseOf(5), poseOf(6)}),
                                         enveloped({poseOf(7), poseOf(8)})};

// A payload that holds the marker itself: its two halves have no shape and are dropped.
const QByteArray embedding = cloudOf(9).left(20) + marker + cloudOf(9).mid(20);

// The two trailing numbers of a row are beforeLast and resyncs. Plain garbage before the first
// marker costs no resync, but a shifted pairing does: in lostOpeningMarker the first cloud is lost
// and its closing marker is the first one seen. In strayMarkerInsideAPayload both halves of the
// cut pose are dropped and the poses 2 to 5 follow. In garbageBetweenPayloads the first chunk
// already holds a whole envelope, so beforeLast is 1, and the junk after it costs one resync.
INSTANTIATE_TEST_SUITE_P(
    Streams, MarkerSplitterCases,
    ::testing::Values(
        SplitCase{"twoPayloadsInOneChunk",
                  SlamDataType::pose,
                  {markerEnvelope(pose) + markerEnvelope(poseOf(2))},
                  {pose, poseOf(2)}},
        SplitCase{
            "payloadOverThreeChunks", SlamDataType::pose, thirds(markerEnvelope(pose)), {pose}},
        SplitCase{"garbageBeforeTheFirstMarkerIsDropped",
                  SlamDataType::pointCloud,
                  {"noise#ORV" + markerEnvelope(cloud)},
                  {cloud}},
        SplitCase{"markerSplitBetweenChunks",
                  SlamDataType::pose,
                  {"#ORV", "EL#" + pose + "#OR", "VEL#"},
                  {pose}},
        SplitCase{"closingMarkerSplitAfterALongPayload",
                  SlamDataType::pose,
                  {markerEnvelope(pose.repeated(200)).chopped(3), "EL#"},
                  {pose.repeated(200)}},
        SplitCase{"framesOfTheCombinedPort",
                  SlamDataType::frameData,
                  {enveloped({frameOf(1), frameOf(2)})},
                  {frameOf(1), frameOf(2)}},
        SplitCase{"openingMarkerWithoutPayloadWaits", SlamDataType::pose, {"#ORVEL#", "abc"}, {}},
        SplitCase{"emptyPayloadIsDroppedAndItsClosingMarkerOpensTheNext",
                  SlamDataType::pose,
                  {marker + marker + markerEnvelope(pose)},
                  {pose},
                  0,
                  1},
        SplitCase{"strayMarkerBetweenPayloads",
                  SlamDataType::pose,
                  {enveloped({pose}) + marker + enveloped(posesFrom(2, 5))},
                  {pose, poseOf(2), poseOf(3), poseOf(4), poseOf(5), poseOf(6)},
                  0,
                  1},
        SplitCase{
            "strayMarkerInsideAPayload",
            SlamDataType::pose,
            {marker + pose.left(13) + marker + pose.mid(13) + marker + enveloped(posesFrom(2, 4))},
            posesFrom(2, 4),
            0,
            1},
        SplitCase{"lostMarkerBetweenPayloads", SlamDataType::pose, afterALostMarker,
                  QList<QByteArray>{p3a, p3b} + posesFrom(4, 5), 5, 1},
        SplitCase{"lostOpeningMarker",
                  SlamDataType::pointCloud,
                  {cloud + marker + enveloped({cloudOf(2), cloudOf(3)})},
                  {cloudOf(2), cloudOf(3)},
                  0,
                  1},
        SplitCase{"lostClosingMarker",
                  SlamDataType::frameData,
                  {marker + frameOf(1) + enveloped({frameOf(2), frameOf(3)})},
                  {frameOf(1), frameOf(2), frameOf(3)},
                  0,
                  1},
        SplitCase{"payloadHoldingTheMarker",
                  SlamDataType::pointCloud,
                  {enveloped({cloud, embedding, cloudOf(2), cloudOf(3)})},
                  {cloud, cloudOf(2), cloudOf(3)},
                  0,
                  1},
        SplitCase{"markerOverlappingTheOpeningOne",
                  SlamDataType::pose,
                  {"#ORVEL" + enveloped(posesFrom(1, 3))},
                  posesFrom(1, 3),
                  0,
                  1},
        SplitCase{"garbageBetweenPayloads",
                  SlamDataType::pointCloud,
                  {markerEnvelope(cloud) + "junk", markerEnvelope(cloudOf(2))},
                  {cloud, cloudOf(2)},
                  1,
                  1}),
    [](const auto& info) { return info.param.name; });

TEST(MarkerSplitterTest, oneBytePerChunkGivesTheSamePayloadsAsOneChunk) {
  const QByteArray stream = "x" + markerEnvelope(pose) + marker + markerEnvelope(poseOf(2)) +
                            markerEnvelope(poseOf(3)) + "#ORVEL#tail";
  MarkerSplitter whole(SlamDataType::pose);
  MarkerSplitter bytewise(SlamDataType::pose);
  std::vector<QByteArray> byByte;
  for (const char byte : stream) {
    for (QByteArray& payload : bytewise.feed(QByteArray(1, byte))) byByte.push_back(payload);
  }
  EXPECT_EQ(byByte, whole.feed(stream));
  EXPECT_THAT(byByte, ElementsAre(pose, poseOf(2), poseOf(3)));
  // The stream ends in an opening marker and "tail", so both splitters must also hold equally much
  // of an unfinished payload.
  EXPECT_EQ(bytewise.bufferedBytes(), whole.bufferedBytes());
}

TEST(MarkerSplitterTest, everyPayloadHasItsKindsShape) {
  EXPECT_TRUE(hasPayloadShape(SlamDataType::pointCloud, cloud));
  EXPECT_FALSE(hasPayloadShape(SlamDataType::pointCloud, cloud.chopped(1)));
  EXPECT_FALSE(hasPayloadShape(SlamDataType::pointCloud, cloud.left(16)));
  EXPECT_TRUE(hasPayloadShape(SlamDataType::pose, pose.repeated(3)));
  EXPECT_FALSE(hasPayloadShape(SlamDataType::pose, pose + "x"));
  // Zero is a multiple of any record size, so a length rule by multiples would let an empty
  // payload through.
  EXPECT_FALSE(hasPayloadShape(SlamDataType::pose, {}));
  EXPECT_TRUE(hasPayloadShape(SlamDataType::frameData, frameOf(1)));
  EXPECT_FALSE(hasPayloadShape(SlamDataType::frameData, frameOf(1) + pose));
  EXPECT_FALSE(hasPayloadShape(SlamDataType::frameData, frameOf(1).chopped(16)));
}

TEST(MarkerSplitterTest, streamWithoutMarkersKeepsOnlyAPossibleMarkerStart) {
  MarkerSplitter splitter(SlamDataType::pose);
  // The loop feeds 6,553,600 bytes, which is below bufferCap, so it is the dropping of garbage
  // that keeps the buffer small and not the cap.
  for (int i = 0; i < 100; ++i) {
    EXPECT_THAT(splitter.feed(QByteArray(64 * 1024, 'g')), IsEmpty());
  }
  EXPECT_LT(splitter.bufferedBytes(), MarkerSplitter::marker().size());
  EXPECT_EQ(splitter.droppedBytes() + splitter.bufferedBytes(), 100 * 64 * 1024);
  EXPECT_THAT(splitter.feed(markerEnvelope(pose)), ElementsAre(pose));
}

TEST(MarkerSplitterTest, payloadPastTheCapIsDroppedAndTheStreamRegainsStep) {
  MarkerSplitter splitter(SlamDataType::pointCloud, "cloud");
  ASSERT_THAT(splitter.feed("#ORVEL#"), IsEmpty());
  const QByteArray block(1024 * 1024, 'p');
  for (int i = 0; i < 9; ++i) ASSERT_THAT(splitter.feed(block), IsEmpty());
  // The marker counts towards the cap: its 7 bytes, nine blocks of 1,048,576 and a last one of
  // 1,048,569 make 10,485,760, which is exactly bufferCap.
  ASSERT_THAT(splitter.feed(block.chopped(7)), IsEmpty());
  EXPECT_EQ(splitter.bufferedBytes(), MarkerSplitter::bufferCap);  // at the cap: kept
  ASSERT_THAT(splitter.feed("p"), IsEmpty());                      // past it: dropped
  EXPECT_LT(splitter.bufferedBytes(), MarkerSplitter::marker().size());

  // The oversized payload's own closing marker opens nothing that has a shape: the next
  // payloads come through.
  EXPECT_THAT(splitter.feed("more#ORVEL#" + markerEnvelope(cloud) + markerEnvelope(cloudOf(2))),
              ElementsAre(cloud, cloudOf(2)));
  EXPECT_GE(splitter.droppedBytes(), MarkerSplitter::bufferCap);
}

TEST(MarkerSplitterTest, clearForgetsAHalfPayload) {
  MarkerSplitter splitter(SlamDataType::pose);
  ASSERT_THAT(splitter.feed("#ORVEL#half"), IsEmpty());
  splitter.clear();
  EXPECT_EQ(splitter.bufferedBytes(), 0);
  EXPECT_THAT(splitter.feed(markerEnvelope(pose)), ElementsAre(pose));

  // Marker and payload together are 7 bytes past the cap, so this clear follows an oversized
  // payload and not a half-read one, and must end that state too.
  ASSERT_THAT(splitter.feed("#ORVEL#" + QByteArray(MarkerSplitter::bufferCap, 'p')), IsEmpty());
  splitter.clear();
  EXPECT_THAT(splitter.feed(markerEnvelope(pose)), ElementsAre(pose));
}

TEST(MarkerSplitterTest, payloadJustUnderTheCapIsKept) {
  MarkerSplitter splitter(SlamDataType::pose);
  // The two 7-byte markers come off the cap first, and the division rounds down to whole poses.
  // The payload thus keeps the shape of a pose list, and the envelope is no larger than the cap.
  const QByteArray large = pose.repeated((MarkerSplitter::bufferCap - 2 * 7) / pose.size());
  const QByteArray envelope = markerEnvelope(large);
  // The payload is complete here, but it must wait for the last '#' of its closing marker.
  ASSERT_THAT(splitter.feed(envelope.chopped(1)), IsEmpty());
  const std::vector<QByteArray> payloads = splitter.feed(envelope.right(1));
  ASSERT_EQ(payloads.size(), 1U);
  EXPECT_EQ(payloads.front(), large);
}

}  // namespace
}  // namespace veyrun
