// Payload decoding of the viewer library (raw and composed clouds, poses) against a plain memcpy
// of the same bytes (for Draco, against Draco's own decoder call alone). Prints ours / reference as
// a speed ratio.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <draco/compression/decode.h>
#include <draco/compression/encode.h>
#include <draco/point_cloud/point_cloud_builder.h>

#include "RatioLines.h"
#include "RepeatedRuns.h"
#include "RunRecorder.h"
#include "ScannerPayloads.h"
#include "cloud/ComposeFrameDecoder.h"
#include "cloud/DracoCloudDecoder.h"
#include "cloud/PoseDecoder.h"
#include "cloud/RawCloudDecoder.h"

namespace {

using veyrun::payloads::Bytes;

// The fixed seed makes calls with the same count return identical points, so the decoder and its
// reference, which build their payloads separately, work on equal bytes. The braced list draws x,
// y and z in that order; z is divided by 4 and stays within -12.5 to 12.5.
std::vector<veyrun::payloads::XyzPoint> points(std::size_t count) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
  std::vector<veyrun::payloads::XyzPoint> out(count);
  for (auto& p : out) {
    p = {coordinate(random), coordinate(random), coordinate(random) / 4.0f};
  }
  return out;
}

Bytes rawPayload(std::size_t count) {
  return veyrun::payloads::rawCloud(points(count));
}

// `count` pose records, as the scanner pushes them.
Bytes posePayload(std::size_t count) {
  std::vector<veyrun::payloads::Pose> records(count);
  for (std::size_t i = 0; i < count; ++i) {
    // x carries the record's index, so of 64 records the last has x = 63; the other members keep
    // what the vector gave them.
    records[i].x = static_cast<double>(i);
  }
  return veyrun::payloads::poses(records);
}

Bytes composedPayload(std::size_t count) {
  std::vector<veyrun::payloads::ColouredPoint> coloured;
  for (const auto& p : points(count)) {
    // Position comes from the shared point set, while the four trailing values are the same for
    // every point.
    coloured.push_back({p.x, p.y, p.z, 100, 10, 20, 30});
  }
  return veyrun::payloads::composedFrame({}, coloured);
}

// What draco_encoder makes by default: 11-bit quantised positions.
Bytes dracoPayload(std::size_t count) {
  const auto source = points(count);
  draco::PointCloudBuilder builder;
  builder.Start(static_cast<draco::PointIndex::ValueType>(count));
  // The returned id ties the values set below to this attribute. Each is read as three 32-bit
  // floats from the address passed, so a source point must begin with x, y and z packed together.
  const int position =
      builder.AddAttribute(draco::GeometryAttribute::POSITION, 3, draco::DT_FLOAT32);
  for (std::size_t i = 0; i < count; ++i) {
    builder.SetAttributeValueForPoint(position, draco::PointIndex(static_cast<std::uint32_t>(i)),
                                      &source[i]);
  }
  // False turns off Draco's merging of equal points, so the cloud keeps exactly `count` points,
  // the number the item rate is based on.
  const auto cloud = builder.Finalize(false);
  draco::Encoder encoder;
  // Eleven bits give 2048 steps over the widest axis: for a span of about 100 units that is
  // roughly 0.05 per step, so decoded positions differ slightly from the source.
  encoder.SetAttributeQuantization(draco::GeometryAttribute::POSITION, 11);
  draco::EncoderBuffer buffer;
  if (!encoder.EncodePointCloudToBuffer(*cloud, &buffer).ok()) {
    return {};
  }
  return veyrun::payloads::dracoCloud(
      std::vector<std::uint8_t>(buffer.data(), buffer.data() + buffer.size()));
}

// Call after the timing loop, when the iteration count is final. Both rates are totals that the
// library divides by time; the byte rate is the figure main compares, so a pair must pass the same
// payload size for its ratio to reflect time alone.
void finish(benchmark::State& state, std::size_t bytes, std::size_t pointCount) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pointCount));
}

// The reference: copies the payload `makePayload` builds for the run's point count.
void memcpyOf(benchmark::State& state, Bytes (*makePayload)(std::size_t)) {
  const auto count = static_cast<std::size_t>(state.range(0));
  // Built before the loop, so making the payload is not timed; the target is also allocated once
  // and reused.
  const Bytes payload = makePayload(count);
  Bytes target(payload.size());
  for (auto _ : state) {
    std::memcpy(target.data(), payload.data(), payload.size());
    // Exposing the pointer and then clobbering memory makes the compiler treat the copied bytes as
    // read. Without the two it could drop the memcpy.
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  finish(state, payload.size(), count);
}

// Decodes the payload `makePayload` builds for the run's point count, once per iteration.
template <class Decode>
void decodeEach(benchmark::State& state, Bytes (*makePayload)(std::size_t), Decode decode) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const Bytes payload = makePayload(count);
  for (auto _ : state) {
    // The result is created and destroyed within the iteration, so its allocation and release
    // count towards the decoder's time.
    auto decoded = decode(payload);
    benchmark::DoNotOptimize(decoded);
  }
  finish(state, payload.size(), count);
}

// The same-work reference of a decoder that widens every point to the cloud's 32 bytes: a
// memcpy of the decoded cloud's size (rated on the payload's bytes, as the decoder is). The
// decoder also reads the payload and colours each point by height, which this leaves out.
void memcpyOfCloudSize(benchmark::State& state, Bytes (*makePayload)(std::size_t)) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const Bytes payload = makePayload(count);
  // For 20000 points this is 20000 × 32 = 640000 bytes copied per iteration, whatever the
  // payload's size.
  const Bytes source(count * sizeof(ravlo::Point), 1);
  Bytes target(source.size());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  // Passing the payload's size, not the copied size, keeps the rate comparable with the decoder's.
  finish(state, payload.size(), count);
}

void oursRaw(benchmark::State& state) {
  decodeEach(state, rawPayload,
             [](const Bytes& payload) { return ravlo::decodeRawCloud(payload); });
}

void referenceRaw(benchmark::State& state) {
  memcpyOf(state, rawPayload);
}

void cloudSizeRaw(benchmark::State& state) {
  memcpyOfCloudSize(state, rawPayload);
}

void cloudSizeCompose(benchmark::State& state) {
  memcpyOfCloudSize(state, composedPayload);
}

void oursCompose(benchmark::State& state) {
  decodeEach(state, composedPayload,
             [](const Bytes& payload) { return ravlo::decodeComposeFrame(payload); });
}

void referenceCompose(benchmark::State& state) {
  memcpyOf(state, composedPayload);
}

void oursPose(benchmark::State& state) {
  decodeEach(state, posePayload,
             [](const Bytes& payload) { return ravlo::decodeLastPose(payload); });
}

void referencePose(benchmark::State& state) {
  memcpyOf(state, posePayload);
}

void oursDraco(benchmark::State& state) {
  decodeEach(state, dracoPayload,
             [](const Bytes& payload) { return ravlo::decodeDracoCloud(payload); });
}

void referenceDraco(benchmark::State& state) {
  // Runs through the same loop as our decoder, so payload building and result handling match and
  // only the decode call differs.
  decodeEach(state, dracoPayload, [](const Bytes& payload) {
    draco::DecoderBuffer buffer;
    // The Draco data starts 16 bytes into the payload, so the pointer moves on and the length
    // shrinks by the same amount.
    buffer.Init(reinterpret_cast<const char*>(payload.data() + 16), payload.size() - 16);
    draco::Decoder decoder;
    return decoder.DecodePointCloudFromBuffer(&buffer);
  });
}

// Also becomes part of each benchmark's name, which main rebuilds from this constant.
constexpr int repetitions = 5;

BENCHMARK(oursRaw)->Name("ours/raw")->Arg(20000)->Arg(100000)->Repetitions(repetitions);
BENCHMARK(referenceRaw)->Name("reference/raw")->Arg(20000)->Arg(100000)->Repetitions(repetitions);
// A size added to a same-work line also needs an entry in main's list, or its ratio is not
// printed.
BENCHMARK(cloudSizeRaw)->Name("same-work/raw")->Arg(20000)->Arg(100000)->Repetitions(repetitions);
BENCHMARK(oursCompose)->Name("ours/compose")->Arg(20000)->Repetitions(repetitions);
BENCHMARK(referenceCompose)->Name("reference/compose")->Arg(20000)->Repetitions(repetitions);
BENCHMARK(cloudSizeCompose)->Name("same-work/compose")->Arg(20000)->Repetitions(repetitions);
BENCHMARK(oursPose)->Name("ours/pose")->Arg(1)->Arg(64)->Repetitions(repetitions);
BENCHMARK(referencePose)->Name("reference/pose")->Arg(1)->Arg(64)->Repetitions(repetitions);
BENCHMARK(oursDraco)->Name("ours/draco")->Arg(100000)->Repetitions(repetitions);
BENCHMARK(referenceDraco)->Name("reference/draco")->Arg(100000)->Repetitions(repetitions);

}  // namespace

int main(int argc, char** argv) {
  veyrun::bench::initializeInterleaved(argc, argv);
  // The full name keeps the point counts apart, as in raw/20000 and raw/100000. The counter is the
  // one SetBytesProcessed fills.
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::full, {"bytes_per_second"});
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  veyrun::bench::printMatchingRatios(recorder, "speed");
  for (const std::string run : {"raw/20000", "raw/100000", "compose/20000"}) {
    // The library appends the repetition count to the name, so "raw/20000" is looked up as
    // "ours/raw/20000/repeats:5".
    const std::string suffix = run + "/repeats:" + std::to_string(repetitions);
    veyrun::bench::printRatio(recorder, "ours/" + suffix, "same-work/" + suffix,
                              "speed, same-work reference");
  }
  return 0;
}
