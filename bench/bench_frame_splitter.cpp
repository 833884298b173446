// Throughput of the relay stream's frame splitter against memcpy of the same bytes in the
// same 64 KiB chunks. Prints splitter / memcpy as a speed ratio.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include <QByteArray>

#include "BenchPayloads.h"
#include "QtEnvelopes.h"
#include "RatioLines.h"
#include "RunRecorder.h"
#include "ScannerPayloads.h"
#include "slam/src/protocol/LiveFrameSplitter.h"

namespace {

using veyrun::LiveFrameSplitter;
using veyrun::payloads::relayFrame;
namespace payloads = veyrun::payloads;

constexpr qsizetype chunkSize = 64 * 1024;

// Derives the whole pose from one number: 3.4 gives x 3.4, y 1.7 and z 1.0.
QByteArray posePayload(double x) {
  return veyrun::bench::poseBytes({.x = x, .y = x * 0.5, .z = 1.0});
}

// What a scanner sends in a few seconds: 20,000-point clouds, each followed by poses, with
// a status text now and then. Fixed seed.
QByteArray mixedStream() {
  // Seeded with a constant, so each run splits the same bytes.
  std::mt19937 random(15);
  std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
  QByteArray stream;
  for (int cloud = 0; cloud < 20; ++cloud) {
    std::vector<payloads::XyzPoint> points(20000);
    for (auto& point : points) point = {coordinate(random), coordinate(random), coordinate(random)};
    stream += relayFrame(0, payloads::toQByteArray(payloads::rawCloud(points)));
    // The first argument of relayFrame is 0 for clouds, 2 for poses and 4 for the status text.
    // Twenty rounds of one cloud, ten poses and one text make 240 frames.
    for (int pose = 0; pose < 10; ++pose) stream += relayFrame(2, posePayload(cloud + pose * 0.1));
    stream += relayFrame(4, R"({"jsonrpc":"2.0","method":"OnDeviceStatus","params":{}})");
  }
  return stream;
}

// 100,000 small frames, so the work done per frame outweighs the copying of payload.
QByteArray posesOnlyStream() {
  QByteArray stream;
  for (int pose = 0; pose < 100000; ++pose) stream += relayFrame(2, posePayload(pose));
  return stream;
}

// The first call builds both streams whichever kind is asked for, and later calls return the same
// ones. Callers fetch the stream before their loop, so building it is not timed.
const QByteArray& streamFor(std::int64_t kind) {
  static const QByteArray mixed = mixedStream();
  static const QByteArray poses = posesOnlyStream();
  return kind == 0 ? mixed : poses;
}

void ours(benchmark::State& state) {
  const QByteArray& stream = streamFor(state.range(0));
  for (auto _ : state) {
    // A new splitter for each pass, so no partial frame is carried over from the last one. Within
    // a pass, state must carry over: a 20,000-point cloud is larger than a chunk and arrives
    // through several feed() calls.
    LiveFrameSplitter splitter;
    std::size_t frames = 0;
    for (qsizetype at = 0; at < stream.size(); at += chunkSize) {
      frames +=
          splitter.feed(QByteArrayView(stream).sliced(at, std::min(chunkSize, stream.size() - at)))
              .size();
    }
    benchmark::DoNotOptimize(frames);
  }
  state.SetBytesProcessed(state.iterations() * stream.size());
}

void reference(benchmark::State& state) {
  const QByteArray& stream = streamFor(state.range(0));
  for (auto _ : state) {
    // Left uninitialized, so the reference pays for the allocation and the copy but not for a fill
    // first.
    QByteArray copy(stream.size(), Qt::Uninitialized);
    for (qsizetype at = 0; at < stream.size(); at += chunkSize) {
      std::memcpy(copy.data() + at, stream.constData() + at,
                  static_cast<std::size_t>(std::min(chunkSize, stream.size() - at)));
    }
    benchmark::DoNotOptimize(copy.data());
    // Makes the compiler treat the copied bytes as read, so it cannot drop the memcpy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * stream.size());
}

// Argument 0: the realistic mix; 1: small pose frames only.
BENCHMARK(ours)->Name("ours/split")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(reference)->Name("reference/split")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // bytes_per_second is the counter the library derives from SetBytesProcessed. The full key keeps
  // arguments 0 and 1 apart.
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::full, {"bytes_per_second"});
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  veyrun::bench::printMatchingRatios(recorder, "speed");
  return 0;
}
