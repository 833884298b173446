// Building an out-of-core tree of depth 3 from one PCD file of 2,000,000 PointXYZRGBA points: ours
// (read the file, create the tree, addCloudWithLod, release it) against PCL's
// `pcl_outofcore_process -depth 3 -gen_lod`, each run in a fresh folder. Prints both times, both
// trees' total file sizes, the two ratios ours / PCL (below 1: ours is faster or smaller), the
// speed ours / PCL (above 1: ours is faster), and the input's size with our points per depth,
// which show what the level-of-detail copies add on disk.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <pcl/io/pcd_io.h>

#include "ChildProcess.h"
#include "RunRecorder.h"
#include "TempFolder.h"
#include "ovoutofcore/octree_base.h"
#include "pcd/PCDReader.h"

namespace {

namespace fs = std::filesystem;
using Cloud = pcl::PointCloud<pcl::PointXYZRGBA>;

constexpr std::size_t pointCount = 2000000;

// The input file and the trees, in a private folder removed at the end.
class BenchFolder {
 public:
  BenchFolder() {
    // A scan-like spread: wide in x and y, shallow in z.
    std::mt19937 engine(42);
    std::uniform_real_distribution<float> across(-500.0f, 500.0f);
    std::uniform_real_distribution<float> height(0.0f, 30.0f);
    Cloud cloud;
    cloud.reserve(pointCount);
    for (std::size_t i = 0; i < pointCount; ++i) {
      pcl::PointXYZRGBA point;
      point.x = across(engine);
      point.y = across(engine);
      point.z = height(engine);
      point.rgba = 0xFF000000u | (engine() & 0xFFFFFFu);
      cloud.push_back(point);
    }
    if (pcl::PCDWriter().writeBinaryCompressed(input().string(), cloud) != 0) std::abort();
  }

  [[nodiscard]] fs::path input() const { return temporary.root() / "cloud.pcd"; }
  // A folder name not used before in this run.
  [[nodiscard]] fs::path freshFolder(const std::string& who) {
    return temporary.root() / (who + std::to_string(++runs));
  }

 private:
  veyrun::bench::TempFolder temporary{"bench-octree"};
  int runs = 0;
};

BenchFolder* folder = nullptr;
std::map<std::string, std::uintmax_t> treeBytes;
std::vector<std::uint64_t> ourPointsPerDepth;

std::uintmax_t totalFileSize(const fs::path& tree) {
  std::uintmax_t bytes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(tree)) {
    if (entry.is_regular_file()) bytes += entry.file_size();
  }
  return bytes;
}

void buildOurs(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path tree = folder->freshFolder("ours");
    state.ResumeTiming();
    auto cloud = std::make_shared<Cloud>();
    if (pcl::ovio::PCDReader().read(folder->input().string(), *cloud) != 0) {
      state.SkipWithError("read");
      break;
    }
    Eigen::Vector3d min = Eigen::Vector3d::Constant(std::numeric_limits<double>::max());
    Eigen::Vector3d max = Eigen::Vector3d::Constant(std::numeric_limits<double>::lowest());
    for (const auto& point : cloud->points) {
      const Eigen::Vector3d p = point.getVector3fMap().cast<double>();
      min = min.cwiseMin(p);
      max = max.cwiseMax(p);
    }
    {
      pcl::ovoutofcore::OutofcoreOctreeBase<> octree(3, min, max, tree / "tree.oct_idx", "ECEF");
      benchmark::DoNotOptimize(octree.addCloudWithLod(cloud));
      ourPointsPerDepth.clear();
      for (std::uint64_t depth = 0; depth <= octree.treeMetadata().getTreeDepth(); ++depth)
        ourPointsPerDepth.push_back(octree.treeMetadata().getLodPointCount(depth));
    }
    state.PauseTiming();
    treeBytes["ours"] = totalFileSize(tree);
    fs::remove_all(tree);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pointCount));
}

void buildPcl(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path tree = folder->freshFolder("pcl");
    state.ResumeTiming();
    if (ravlo::test::runProgram({"pcl_outofcore_process", "-depth", "3", "-gen_lod",
                                 folder->input().string(), tree.string()}) != 0) {
      state.SkipWithError("pcl_outofcore_process failed (is pcl-tools installed?)");
      break;
    }
    state.PauseTiming();
    treeBytes["pcl"] = totalFileSize(tree);
    fs::remove_all(tree);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pointCount));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  BenchFolder benchFolder;
  folder = &benchFolder;

  // A build takes seconds: a few runs give a stable time.
  benchmark::RegisterBenchmark("ours/build_depth3_lod", buildOurs)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(3);
  benchmark::RegisterBenchmark("pcl/build_depth3_lod", buildPcl)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(3);

  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::function);
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();

  for (const auto& [who, bytes] : treeBytes) {
    std::cout << "tree size, " << who << ": " << bytes << " bytes\n";
  }
  if (const auto time = recorder.ratio("ours/build_depth3_lod", "pcl/build_depth3_lod")) {
    std::cout << "ratio ours / pcl, build time: " << *time << '\n';
  }
  if (const auto time = recorder.ratio("pcl/build_depth3_lod", "ours/build_depth3_lod")) {
    std::cout << "speed ours / pcl, build: " << *time << '\n';
  }
  const std::uintmax_t inputBytes = fs::file_size(benchFolder.input());
  std::cout << "input size: " << inputBytes << " bytes\n";
  for (const auto& [who, bytes] : treeBytes) {
    std::cout << "ratio tree / input, " << who << ": "
              << static_cast<double>(bytes) / static_cast<double>(inputBytes) << '\n';
  }
  if (!ourPointsPerDepth.empty()) {
    std::uint64_t all = 0;
    std::cout << "our points per depth:";
    for (const std::uint64_t points : ourPointsPerDepth) {
      std::cout << ' ' << points;
      all += points;
    }
    std::cout << " (" << all << " stored for " << pointCount << " input points)\n";
  }
  if (treeBytes.count("ours") && treeBytes.count("pcl") && treeBytes["pcl"] > 0) {
    std::cout << "ratio ours / pcl, tree size: "
              << static_cast<double>(treeBytes["ours"]) / static_cast<double>(treeBytes["pcl"])
              << '\n';
  }
  return 0;
}
