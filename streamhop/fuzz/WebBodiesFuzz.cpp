// A body posted to web mode's "config" routes, given to both as their routes give it: the
// serial and link code, then the relay settings. What the relay settings route saves must
// read back as the settings it keeps in memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "ScratchFolder.h"
#include "app/config/ConfigFile.h"
#include "app/global/GlobalContext.h"
#include "app/module/http/controller/config/ConfigController.h"
#include "tool/logger/SecretMask.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

// The controller and what it works on, made once: a fresh one per input costs a folder.
struct WebModeConfig {
  QTemporaryDir scratch{streamhop::fuzz::scratchTemplate()};
  const QString configPath = scratch.filePath(QStringLiteral("config.yaml"));
  streamhop::GlobalContext context;
  streamhop::ConfigController controller{context, std::make_shared<streamhop::SecretMask>(),
                                         configPath};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static WebModeConfig web;
  // Each input starts where web mode starts: the settings of the command line, no file yet.
  streamhop::Config start;
  start.Server = {QStringLiteral("SN-START"), QStringLiteral("code-start")};
  web.context.setConfig(start);
  QFile::remove(web.configPath);

  const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  (void)web.controller.SerDeviceSn(body);
  (void)web.controller.SetRelay(body);

  if (!QFile::exists(web.configPath)) return 0;
  const streamhop::Config kept = web.context.config();
  const auto saved = streamhop::InitConfig(web.configPath, streamhop::Deployment{});
  check(saved && saved->Server == kept.Server && saved->Relay == kept.Relay);
  return 0;
}
