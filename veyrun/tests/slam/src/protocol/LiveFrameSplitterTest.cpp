/*
 * Feeds relay frames to LiveFrameSplitter whole, in pieces and mixed with garbage, and checks
 * which values come out, when, and how many bytes are kept or dropped. relayFrame wraps small
 * payloads into streams, and feedInChunks cuts them up and gathers the results. A splitter holds
 * unfinished bytes from one feed to the next, so the order of feeds matters and each test makes
 * its own. Warnings are read through a message handler that is installed while a capture object
 * lives.
 */
#include "slam/src/protocol/LiveFrameSplitter.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QtGlobal>

#include "QtEnvelopes.h"
#include "ScannerPayloads.h"

namespace veyrun {
namespace {

using payloads::relayFrame;

QByteArray cloudPayload() {
  const std::vector<payloads::XyzPoint> points{{1, 2, 3}, {4, 5, 6}};
  return payloads::toQByteArray(payloads::rawCloud(points));
}

QByteArray posePayload() {
  const payloads::Pose pose{.x = 7, .y = 8, .z = 9};
  return payloads::toQByteArray(payloads::poses(std::span(&pose, 1)));
}

// Feeds `stream` in chunks of `chunkSize` bytes and collects every value in order, noting
// after which chunk each arrived.
struct Fed {
  std::vector<SlamAlgData> values;
  std::vector<qsizetype> arrivedAt;  // stream offset just past the chunk that completed it
};

Fed feedInChunks(LiveFrameSplitter& splitter, const QByteArray& stream, qsizetype chunkSize) {
  Fed fed;
  for (qsizetype at = 0; at < stream.size(); at += chunkSize) {
    // The last chunk is cut down to the bytes left, since first must not reach past the view's
    // end. A stream of 25 bytes in chunks of 11 gives 11, 11 and 3.
    const QByteArrayView chunk =
        QByteArrayView(stream).sliced(at).first(std::min(chunkSize, stream.size() - at));
    for (SlamAlgData& value : splitter.feed(chunk)) {
      fed.values.push_back(std::move(value));
      fed.arrivedAt.push_back(at + chunk.size());
    }
  }
  return fed;
}

// Collects the splitter's warnings for the life of the object.
class WarningCapture {
 public:
  WarningCapture() {
    lines().clear();
    previous = qInstallMessageHandler(&WarningCapture::handle);
  }
  ~WarningCapture() { qInstallMessageHandler(previous); }
  static QStringList& lines() {
    // The list is static because Qt calls the handler as a plain function with no object to reach.
    // It outlives each capture, which is why the constructor empties it.
    static QStringList captured;
    return captured;
  }

 private:
  // Messages are not passed on to the previous handler, so it prints nothing while a capture
  // lives.
  static void handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg) lines().append(text);
  }
  QtMessageHandler previous = nullptr;
};

struct ChunkingRow {
  const char* name;
  qsizetype chunkSize;
};

class LiveFrameSplitterChunkingTest : public ::testing::TestWithParam<ChunkingRow> {};

TEST_P(LiveFrameSplitterChunkingTest, DeliversEveryFrameOnceInStreamOrder) {
  // The values include an empty payload and one of 300 bytes, a length that does not fit in one
  // byte. Those 300 bytes are all 0xFF, the magic's first byte, so the payload is full of apparent
  // frame starts.
  const std::vector<SlamAlgData> sent{
      {SlamDataType::pointCloud, cloudPayload()},
      {SlamDataType::pose, posePayload()},
      {SlamDataType::json, R"({"method":"OnDeviceStatus"})"},
      {SlamDataType::frameData, {}},
      {SlamDataType::pointCloudCompressed, QByteArray(300, '\xFF')},
  };
  QByteArray stream;
  for (const SlamAlgData& value : sent) {
    stream += relayFrame(static_cast<std::uint32_t>(value.type), value.data);
  }
  LiveFrameSplitter splitter;
  const Fed fed = feedInChunks(splitter, stream, GetParam().chunkSize);
  EXPECT_EQ(fed.values, sent);
  EXPECT_EQ(splitter.bufferedBytes(), 0);
  EXPECT_EQ(splitter.droppedBytes(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, LiveFrameSplitterChunkingTest,
                         ::testing::Values(ChunkingRow{"oneBytePerChunk", 1},
                                           ChunkingRow{"sevenBytes", 7},
                                           ChunkingRow{"elevenBytes", 11},
                                           ChunkingRow{"wholeStreamInOneChunk", 1 << 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LiveFrameSplitterTest, FrameByteByByteArrivesWithItsLastTrailingByte) {
  const QByteArray frame = relayFrame(2, posePayload());
  LiveFrameSplitter splitter;
  const Fed fed = feedInChunks(splitter, frame, 1);
  ASSERT_EQ(fed.values.size(), 1U);
  // The payload is complete earlier, but the value may not come out until the bytes that follow it
  // are in as well.
  EXPECT_EQ(fed.arrivedAt.front(), frame.size());
}

TEST(LiveFrameSplitterTest, ElevenBytesWaitForMore) {
  const QByteArray frame = relayFrame(0, cloudPayload());
  LiveFrameSplitter splitter;
  // The magic, the four bytes after it and the length take twelve bytes, as falseMagic further
  // down shows, so eleven leave the length one byte short.
  EXPECT_TRUE(splitter.feed(frame.first(11)).empty());
  EXPECT_EQ(splitter.bufferedBytes(), 11);
  EXPECT_EQ(splitter.feed(QByteArrayView(frame).sliced(11)).size(), 1U);
}

TEST(LiveFrameSplitterTest, GarbageBeforeAFrameIsDroppedWithIt) {
  // The garbage holds a magic's first byte so that only a whole magic starts a frame.
  const QByteArray garbage("junk\xFF\x70xx", 8);
  LiveFrameSplitter splitter;
  const auto values = splitter.feed(garbage + relayFrame(2, posePayload()));
  ASSERT_EQ(values.size(), 1U);
  EXPECT_EQ(values.front().data, posePayload());
  EXPECT_EQ(splitter.droppedBytes(), garbage.size());
  EXPECT_EQ(splitter.bufferedBytes(), 0);
}

TEST(LiveFrameSplitterTest, MagicSplitAcrossChunksStillStartsAFrame) {
  const QByteArray stream = QByteArray(40, 'g') + relayFrame(1, "draco");
  LiveFrameSplitter splitter;
  EXPECT_TRUE(splitter.feed(stream.first(42)).empty());  // garbage plus FF 70
  const auto values = splitter.feed(QByteArrayView(stream).sliced(42));
  ASSERT_EQ(values.size(), 1U);
  EXPECT_EQ(values.front().data, "draco");
}

TEST(LiveFrameSplitterTest, UnknownTypeIsLoggedAndTheNextFrameStillDecodes) {
  WarningCapture warnings;
  LiveFrameSplitter splitter;
  const auto values = splitter.feed(relayFrame(7, "bad") + relayFrame(2, posePayload()));
  ASSERT_EQ(values.size(), 1U);
  EXPECT_EQ(values.front().type, SlamDataType::pose);
  ASSERT_EQ(WarningCapture::lines().size(), 1);
  EXPECT_TRUE(WarningCapture::lines().front().startsWith("Error decoding data: "));
}

TEST(LiveFrameSplitterTest, ClearForgetsAHalfFrame) {
  const QByteArray frame = relayFrame(0, cloudPayload());
  LiveFrameSplitter splitter;
  // Twenty bytes reach past the twelve-byte header, so the splitter is waiting for the rest of a
  // known length when it is cleared.
  EXPECT_TRUE(splitter.feed(frame.first(20)).empty());
  splitter.clear();
  EXPECT_EQ(splitter.bufferedBytes(), 0);
  // The rest of the old frame has no magic; only the new whole frame comes out.
  const auto values =
      splitter.feed(QByteArrayView(frame).sliced(20).toByteArray() + relayFrame(2, posePayload()));
  ASSERT_EQ(values.size(), 1U);
  EXPECT_EQ(values.front().type, SlamDataType::pose);
}

// The size 12 is passed to falseMagic because its zero bytes would otherwise end the string right
// after the magic.
TEST(LiveFrameSplitterTest, FalseMagicWithHugeLengthDoesNotHoldBackGoodFrames) {
  // A magic inside garbage claiming almost 4 GiB: the frame after it must come out at once.
  const QByteArray falseMagic("\xFF\x70\xC4\x25\0\0\0\0\xFF\xFF\xFF\xF8", 12);
  LiveFrameSplitter splitter;
  const auto values = splitter.feed(falseMagic + relayFrame(2, posePayload()));
  ASSERT_EQ(values.size(), 1U);
  EXPECT_EQ(values.front().data, posePayload());
  // The whole false header counts as dropped, and its claimed length of 0xFFFFFFF8 bytes is not
  // waited for.
  EXPECT_EQ(splitter.droppedBytes(), falseMagic.size());
}

TEST(LiveFrameSplitterTest, LargestFrameUnderTheCapIsCut) {
  // Sixteen bytes of the cap are left for what relayFrame puts around the payload, so the complete
  // frame still fits.
  const QByteArray payload(LiveFrameSplitter::bufferCap - 16, 'c');
  LiveFrameSplitter splitter;
  const Fed fed = feedInChunks(splitter, relayFrame(0, payload), 64 * 1024);
  ASSERT_EQ(fed.values.size(), 1U);
  EXPECT_EQ(fed.values.front().data.size(), payload.size());
}

TEST(LiveFrameSplitterTest, StreamWithoutMagicStaysBounded) {
  LiveFrameSplitter splitter;
  const QByteArray garbage(1 << 20, 'g');
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(splitter.feed(garbage).empty());
  // A chunk can end in up to three bytes of the four-byte magic, so no more than that needs
  // keeping of the 12 MiB fed.
  EXPECT_LT(splitter.bufferedBytes(), 4);
  // The magic is found again in later data.
  EXPECT_EQ(splitter.feed(relayFrame(2, posePayload())).size(), 1U);
}

}  // namespace
}  // namespace veyrun
