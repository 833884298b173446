// "config.yaml" as the relay reads it at start, then the check web mode makes of its relay
// settings. Settings that read are saved as web mode saves them and must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QTemporaryDir>

#include "MemoryFile.h"
#include "ScratchFolder.h"
#include "app/config/ConfigFile.h"
#include "app/config/RelayCheck.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const QTemporaryDir scratch(streamhop::fuzz::scratchTemplate());
  const streamhop::Deployment fixed;
  const streamhop::fuzz::MemoryFile file(data, size);
  const auto config = streamhop::InitConfig(file.path(), fixed);
  if (!config) return 0;
  (void)streamhop::CheckRelay(config->Relay);

  const QString savedPath = scratch.filePath(QStringLiteral("config.yaml"));
  check(streamhop::SaveConfig(*config, savedPath).has_value());
  const auto saved = streamhop::InitConfig(savedPath, fixed);
  check(saved && saved->Server == config->Server && saved->Relay == config->Relay);
  return 0;
}
