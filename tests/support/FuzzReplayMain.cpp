// Runs every file of the folders (read with their subfolders, so a corpus's regressions come
// along) or the files on the command line through the fuzz target once, in name order: the
// corpus replay of builds without libFuzzer. Each input is named before it runs, so the one
// that crashes is the last name printed. An input slower than a second fails the replay as a
// hang would under libFuzzer.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

constexpr std::chrono::milliseconds kSlowInput{1000};

struct ReplayInput {
  std::filesystem::path path;
  std::string name;  // relative to the folder given, so regressions/x and x differ

  bool operator<(const ReplayInput& other) const { return path < other.path; }
};

// The time the input took, or nothing when it could not be read.
std::optional<std::chrono::steady_clock::duration> replayFile(const ReplayInput& input) {
  std::ifstream in(input.path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", input.path.c_str());
    return std::nullopt;
  }
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  std::printf("%s: %zu bytes\n", input.name.c_str(), bytes.size());
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return std::chrono::steady_clock::now() - start;
}

bool collectFolder(const std::filesystem::path& folder, std::vector<ReplayInput>& inputs) {
  std::error_code error;
  std::filesystem::recursive_directory_iterator it(folder, error);
  for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file(error)) {
      inputs.push_back({it->path(), it->path().lexically_relative(folder).string()});
    }
  }
  if (error) {
    std::fprintf(stderr, "cannot list %s: %s\n", folder.c_str(), error.message().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  std::vector<ReplayInput> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path argument(argv[i]);
    std::error_code error;
    if (!std::filesystem::is_directory(argument, error)) {
      inputs.push_back({argument, argument.filename().string()});
    } else if (!collectFolder(argument, inputs)) {
      return 1;
    }
  }
  std::sort(inputs.begin(), inputs.end());
  std::size_t slow = 0;
  for (const auto& input : inputs) {
    const auto took = replayFile(input);
    if (!took) return 1;
    if (*took > kSlowInput) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*took).count();
      std::fprintf(stderr, "slow input %s: %lld ms (limit %lld ms)\n", input.name.c_str(),
                   static_cast<long long>(ms), static_cast<long long>(kSlowInput.count()));
      ++slow;
    }
  }
  std::printf("replayed %zu inputs, %zu slow\n", inputs.size(), slow);
  return inputs.empty() || slow > 0 ? 1 : 0;
}
