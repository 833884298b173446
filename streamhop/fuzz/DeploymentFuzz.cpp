// The deployment file as the relay reads it at start.
#include <cstddef>
#include <cstdint>

#include "MemoryFile.h"
#include "app/config/Deployment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const streamhop::fuzz::MemoryFile file(data, size);
  (void)streamhop::LoadDeployment(file.path());
  return 0;
}
