// Recording clouds of 20,000 points through the LAS recorder against one plain sequential
// write of the same number of bytes to the same folder, both ending with fsync. Prints both
// rates in MB/s and the ratio recorder / plain (above 1 means the recorder is faster). The
// argument is the point count: 5,000,000 (140 MB) and 40,000,000 (1.04 GiB).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "TempFolder.h"
#include "las/LasRecorder.h"
#include "las/LasWriter.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t cloudPoints = 20000;
// Below the recorder's bound, so the benchmark drops no cloud.
constexpr std::size_t cloudsPerBatch = 60;

// Fills the clouds in memory before any clock starts, from a constant seed. 5,000,000 points make
// 250 clouds, 40,000,000 make 2,000.
std::vector<ravlo::CloudPtr> makeClouds(std::size_t count) {
  std::mt19937 random(20261215u);
  std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
  std::vector<ravlo::CloudPtr> clouds;
  for (std::size_t c = 0; c < count; ++c) {
    auto cloud = ravlo::makeCloud();
    cloud->points.resize(cloudPoints);
    for (auto& p : cloud->points) {
      p.x = coordinate(random);
      p.y = coordinate(random);
      p.z = coordinate(random);
    }
    // Width times height has to equal the number of points; a height of 1 makes the cloud a plain
    // list.
    cloud->width = cloudPoints;
    cloud->height = 1;
    clouds.push_back(std::move(cloud));
  }
  return clouds;
}

double recordSeconds(const std::vector<ravlo::CloudPtr>& clouds, const fs::path& path) {
  const auto start = Clock::now();
  {
    // The inner block destroys the recorder before the clock is read, so the work of finishing the
    // file is timed too.
    ravlo::LasRecorder recorder(path.string());
    std::uintmax_t points = 0;
    for (std::size_t i = 0; i < clouds.size(); ++i) {
      recorder.enqueue(clouds[i]);
      points += clouds[i]->points.size();
      // After 60 clouds, waits until the file holds them: 1,200,000 points of 28 bytes are
      // 33,600,000 bytes plus the header. This keeps the queue below its bound. Of 250 clouds, the
      // last ten are left to the destructor.
      if ((i + 1) % cloudsPerBatch == 0) {
        const std::uintmax_t expected = ravlo::LasWriter::headerSize + points * 28;
        std::error_code error;
        // On failure file_size returns the largest value, which is not below expected, so the
        // error must be tested as well to go on waiting while the file does not exist yet.
        while (fs::file_size(path, error) < expected || error) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
    }
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double plainSeconds(std::uintmax_t bytes, const fs::path& path) {
  // Filled before the clock starts, so the time covers opening, writing, syncing and closing.
  const std::vector<char> buffer(bytes, 'p');
  const auto start = Clock::now();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::size_t done = 0;
  while (fd >= 0 && done < buffer.size()) {
    // A write may take fewer bytes than asked, so the loop goes on from where it stopped. Zero
    // counts as a failure, since it would otherwise repeat without end.
    const ssize_t n = ::write(fd, buffer.data() + done, buffer.size() - done);
    if (n <= 0) {
      std::abort();
    }
    done += static_cast<std::size_t>(n);
  }
  // fsync comes before close because it needs the open descriptor. Aborting prevents a rate from
  // being printed for a file that was not fully written.
  if (fd < 0 || ::fsync(fd) != 0 || ::close(fd) != 0) {
    std::abort();
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_LasRecorderVsPlainWrite(benchmark::State& state) {
  const auto points = static_cast<std::size_t>(state.range(0));
  // The point count should be a multiple of 20,000; the division drops a remainder, while the byte
  // count below would still include it.
  const auto clouds = makeClouds(points / cloudPoints);
  const std::uintmax_t bytes = ravlo::LasWriter::headerSize + std::uintmax_t{points} * 28;
  const veyrun::bench::TempFolder folder("bench-las");
  double las = 0.0;
  double plain = 0.0;
  for (auto _ : state) {
    const double recorded = recordSeconds(clouds, folder.root() / "record.las");
    const double written = plainSeconds(bytes, folder.root() / "plain.bin");
    // The reported time is the sum of both writes; the separate rates come from the two sums kept
    // here.
    state.SetIterationTime(recorded + written);
    las += recorded;
    plain += written;
    // Both files go before the next iteration, so the recorder's size check starts from a missing
    // file.
    fs::remove(folder.root() / "record.las");
    fs::remove(folder.root() / "plain.bin");
  }
  const double iterations = static_cast<double>(state.iterations());
  const double lasRate = static_cast<double>(bytes) * iterations / las / 1e6;
  const double plainRate = static_cast<double>(bytes) * iterations / plain / 1e6;
  state.counters["las_MBps"] = lasRate;
  state.counters["plain_MBps"] = plainRate;
  state.counters["ratio"] = lasRate / plainRate;
  // The recorder drains its queue once per 100 ms pass, and a batch waits for its pass.
  const double ceiling = cloudsPerBatch * cloudPoints * 28.0 / 0.1 / 1e6;
  // The ceiling works out as 60 × 20,000 × 28 bytes in 0.1 s, or 336 MB/s.
  std::cout << points << " points, " << bytes << " bytes: recorder " << lasRate
            << " MB/s, plain write " << plainRate << " MB/s, ratio " << lasRate / plainRate
            << " (recorder ceiling at one batch per pass: " << ceiling << " MB/s)\n";
}

// SetIterationTime takes effect through UseManualTime. Each repetition calls the function anew, so
// the clouds are rebuilt and one line is printed per repetition.
BENCHMARK(BM_LasRecorderVsPlainWrite)
    ->Arg(5000000)
    ->Arg(40000000)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
