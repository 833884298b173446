#include "slam/src/protocol/MarkerSplitter.h"

#include <string>
#include <vector>

#include <QByteArray>
#include <QList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "QtEnvelopes.h"

namespace veyrun {
namespace {

using payloads::markerEnvelope;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

struct SplitCase {
  std::string name;
  QList<QByteArray> chunks;
  QList<QByteArray> expected;
  // How many payloads the chunks before the last one may already give.
  qsizetype beforeLast = 0;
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
    if (i + 1 < chunks.size()) beforeLast = all.size();
  }
  return {all, beforeLast};
}

const QByteArray cloud("\x01\x02#\x03\x00\x04", 6);  // binary, with a lone '#'
const QByteArray pose(40, '\x07');

QList<QByteArray> thirds(const QByteArray& bytes) {
  const qsizetype third = bytes.size() / 3;
  return {bytes.left(third), bytes.mid(third, third), bytes.mid(2 * third)};
}

class MarkerSplitterCases : public ::testing::TestWithParam<SplitCase> {};

TEST_P(MarkerSplitterCases, givesEachPayloadOnceInStreamOrder) {
  MarkerSplitter splitter("test");
  const auto [payloads, beforeLast] = feedAll(splitter, GetParam().chunks);
  EXPECT_THAT(payloads, ElementsAreArray(GetParam().expected));
  EXPECT_EQ(beforeLast, GetParam().beforeLast);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, MarkerSplitterCases,
    ::testing::Values(
        SplitCase{
            "twoPayloadsInOneChunk", {markerEnvelope(cloud) + markerEnvelope(pose)}, {cloud, pose}},
        SplitCase{"payloadOverThreeChunks", thirds(markerEnvelope(pose)), {pose}, 0},
        SplitCase{
            "garbageBeforeTheFirstMarkerIsDropped", {"noise#ORV" + markerEnvelope(cloud)}, {cloud}},
        SplitCase{"markerSplitBetweenChunks", {"#ORV", "EL#" + pose + "#OR", "VEL#"}, {pose}, 0},
        SplitCase{"closingMarkerSplitAfterALongPayload",
                  {markerEnvelope(QByteArray(5000, 'x')).chopped(3), "EL#"},
                  {QByteArray(5000, 'x')},
                  0},
        SplitCase{"emptyPayloadIsGivenAsSuch",
                  {"#ORVEL##ORVEL#" + markerEnvelope(pose)},
                  {QByteArray(), pose}},
        SplitCase{"garbageBetweenPayloads",
                  {markerEnvelope(cloud) + "junk", markerEnvelope(pose)},
                  {cloud, pose},
                  1},
        SplitCase{"openingMarkerWithoutPayloadWaits", {"#ORVEL#", "abc"}, {}, 0}),
    [](const auto& info) { return info.param.name; });

TEST(MarkerSplitterTest, oneBytePerChunkGivesTheSamePayloadsAsOneChunk) {
  const QByteArray stream = "x" + markerEnvelope(cloud) + markerEnvelope(pose) + "#ORVEL#tail";
  MarkerSplitter whole;
  MarkerSplitter bytewise;
  std::vector<QByteArray> byByte;
  for (const char byte : stream) {
    for (QByteArray& payload : bytewise.feed(QByteArray(1, byte))) byByte.push_back(payload);
  }
  EXPECT_EQ(byByte, whole.feed(stream));
  EXPECT_THAT(byByte, ElementsAre(cloud, pose));
  EXPECT_EQ(bytewise.bufferedBytes(), whole.bufferedBytes());
}

TEST(MarkerSplitterTest, streamWithoutMarkersKeepsOnlyAPossibleMarkerStart) {
  MarkerSplitter splitter;
  for (int i = 0; i < 100; ++i) {
    EXPECT_THAT(splitter.feed(QByteArray(64 * 1024, 'g')), IsEmpty());
  }
  EXPECT_LT(splitter.bufferedBytes(), MarkerSplitter::marker().size());
  EXPECT_EQ(splitter.droppedBytes() + splitter.bufferedBytes(), 100 * 64 * 1024);
  EXPECT_THAT(splitter.feed(markerEnvelope(pose)), ElementsAre(pose));
}

TEST(MarkerSplitterTest, payloadPastTheCapIsDroppedAndItsClosingMarkerSkipped) {
  MarkerSplitter splitter("cloud");
  ASSERT_THAT(splitter.feed("#ORVEL#"), IsEmpty());
  const QByteArray block(1024 * 1024, 'p');
  for (int i = 0; i < 9; ++i) ASSERT_THAT(splitter.feed(block), IsEmpty());
  ASSERT_THAT(splitter.feed(block.chopped(7)), IsEmpty());
  EXPECT_EQ(splitter.bufferedBytes(), MarkerSplitter::bufferCap);  // at the cap: kept
  ASSERT_THAT(splitter.feed("p"), IsEmpty());                      // past it: dropped
  EXPECT_LT(splitter.bufferedBytes(), MarkerSplitter::marker().size());

  // The oversized payload's own closing marker must not open a payload: the stream keeps
  // its alignment and the next payloads come through.
  EXPECT_THAT(splitter.feed("more#ORVEL#" + markerEnvelope(cloud) + markerEnvelope(pose)),
              ElementsAre(cloud, pose));
  EXPECT_GE(splitter.droppedBytes(), MarkerSplitter::bufferCap);
}

TEST(MarkerSplitterTest, clearForgetsAHalfPayloadAndAPendingSkip) {
  MarkerSplitter splitter;
  ASSERT_THAT(splitter.feed("#ORVEL#half"), IsEmpty());
  splitter.clear();
  EXPECT_EQ(splitter.bufferedBytes(), 0);
  EXPECT_THAT(splitter.feed(markerEnvelope(pose)), ElementsAre(pose));

  ASSERT_THAT(splitter.feed("#ORVEL#" + QByteArray(MarkerSplitter::bufferCap, 'p')), IsEmpty());
  splitter.clear();
  EXPECT_THAT(splitter.feed(markerEnvelope(cloud)), ElementsAre(cloud));
}

TEST(MarkerSplitterTest, payloadJustUnderTheCapIsKept) {
  MarkerSplitter splitter;
  const QByteArray large(MarkerSplitter::bufferCap - 2 * 7, 'L');
  const QByteArray enveloped = markerEnvelope(large);
  ASSERT_THAT(splitter.feed(enveloped.chopped(1)), IsEmpty());
  const std::vector<QByteArray> payloads = splitter.feed(enveloped.right(1));
  ASSERT_EQ(payloads.size(), 1U);
  EXPECT_EQ(payloads.front(), large);
}

}  // namespace
}  // namespace veyrun
