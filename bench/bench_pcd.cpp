// Reading one cloud of 1,000,000 PointXYZRGBA points from the same ascii, binary and
// binary_compressed files with our PCD reader and with pcl::PCDReader, and writing it
// binary_compressed with our writer and with pcl::PCDWriter. Prints each time and the ratio
// ours / PCL (time: below 1 means ours is faster). Our writer writes a new file beside the old one
// and renames it over; PCL's writes in place. The write is also set beside its one LZF call
// alone, the part no writer of the same bytes can leave out.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <pcl/io/lzf.h>
#include <pcl/io/pcd_io.h>

#include "RunRecorder.h"
#include "TempFolder.h"
#include "pcd/PCDReader.h"
#include "pcd/PCDWriter.h"

namespace {

constexpr std::size_t pointCount = 1000000;

// The cloud and its three files, in a private folder removed at the end.
class BenchFiles {
 public:
  BenchFiles() {
    std::mt19937 engine(42);
    std::uniform_real_distribution<float> coordinate(-1000.0f, 1000.0f);
    cloud.reserve(pointCount);
    for (std::size_t i = 0; i < pointCount; ++i) {
      pcl::PointXYZRGBA point;
      point.x = coordinate(engine);
      point.y = coordinate(engine);
      point.z = coordinate(engine) * 0.01f;
      point.rgba = 0xFF000000u | (engine() & 0xFFFFFFu);
      cloud.push_back(point);
    }
    pcl::PCDWriter writer;
    if (writer.writeASCII(file("ascii"), cloud) != 0 ||
        writer.writeBinary(file("binary"), cloud) != 0 ||
        writer.writeBinaryCompressed(file("binary_compressed"), cloud) != 0) {
      std::abort();
    }
  }

  [[nodiscard]] std::string file(const std::string& encoding) const {
    return (folder.root() / (encoding + ".pcd")).string();
  }

  pcl::PointCloud<pcl::PointXYZRGBA> cloud;

 private:
  veyrun::bench::TempFolder folder{"bench-pcd"};
};

const BenchFiles* files = nullptr;

void readOurs(benchmark::State& state, const std::string& encoding) {
  const std::string file = files->file(encoding);
  for (auto _ : state) {
    pcl::PCLPointCloud2 cloud;
    Eigen::Vector4f origin;
    Eigen::Quaternionf orientation;
    int version = 0;
    pcl::ovio::PCDReader reader;
    if (reader.read(file, cloud, origin, orientation, version) != 0) state.SkipWithError("read");
    benchmark::DoNotOptimize(cloud.data.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pointCount));
}

void readPcl(benchmark::State& state, const std::string& encoding) {
  const std::string file = files->file(encoding);
  for (auto _ : state) {
    pcl::PCLPointCloud2 cloud;
    pcl::PCDReader reader;
    if (reader.read(file, cloud) != 0) state.SkipWithError("read");
    benchmark::DoNotOptimize(cloud.data.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pointCount));
}

void writeOurs(benchmark::State& state) {
  const std::string file = files->file("written_by_ours");
  for (auto _ : state) {
    pcl::ovio::PCDWriter writer;
    if (writer.writeBinaryCompressed(file, files->cloud) != 0) state.SkipWithError("write");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pointCount));
}

void writePcl(benchmark::State& state) {
  const std::string file = files->file("written_by_pcl");
  for (auto _ : state) {
    pcl::PCDWriter writer;
    if (writer.writeBinaryCompressed(file, files->cloud) != 0) state.SkipWithError("write");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pointCount));
}

// The floor of any writer that keeps PCL's bytes: one pcl::lzfCompress call over the same
// planes (x, y, z, rgba one after another), which is the one block of a binary_compressed body.
void compressOnly(benchmark::State& state) {
  const std::size_t planeBytes = pointCount * 16;
  std::vector<std::uint8_t> planes(planeBytes);
  for (std::size_t i = 0; i < pointCount; ++i) {
    const pcl::PointXYZRGBA& point = files->cloud[i];
    std::memcpy(&planes[i * 4], &point.x, 4);
    std::memcpy(&planes[pointCount * 4 + i * 4], &point.y, 4);
    std::memcpy(&planes[pointCount * 8 + i * 4], &point.z, 4);
    std::memcpy(&planes[pointCount * 12 + i * 4], &point.rgba, 4);
  }
  std::vector<char> out(planeBytes * 3 / 2);
  for (auto _ : state) {
    const unsigned written = pcl::lzfCompress(planes.data(), static_cast<unsigned>(planeBytes),
                                              out.data(), static_cast<unsigned>(out.size()));
    if (written == 0) state.SkipWithError("lzf");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pointCount));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const BenchFiles benchFiles;
  files = &benchFiles;

  const char* operations[] = {"read/ascii", "read/binary", "read/binary_compressed",
                              "write/binary_compressed"};
  for (const std::string encoding : {"ascii", "binary", "binary_compressed"}) {
    benchmark::RegisterBenchmark(("ours/read/" + encoding).c_str(), readOurs, encoding)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("pcl/read/" + encoding).c_str(), readPcl, encoding)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::RegisterBenchmark("ours/write/binary_compressed", writeOurs)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("pcl/write/binary_compressed", writePcl)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();

  benchmark::RegisterBenchmark("reference/lzf only/binary_compressed", compressOnly)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();

  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::function);
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();

  for (const std::string operation : operations) {
    if (const auto time = recorder.ratio("ours/" + operation, "pcl/" + operation)) {
      std::cout << "ratio ours / pcl, " << operation << " (time): " << *time << '\n';
    }
  }
  if (const auto time =
          recorder.ratio("ours/write/binary_compressed", "reference/lzf only/binary_compressed")) {
    std::cout << "ratio ours / its LZF call alone, write/binary_compressed (time): " << *time
              << '\n';
  }
  return 0;
}
