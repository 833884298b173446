// A fuzz target that only shows what the corpus replay does with it: "stop" ends the process
// with its own code, "slow" takes longer than the replay allows one input.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <thread>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input == "stop") std::exit(42);
  if (input == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  return 0;
}
