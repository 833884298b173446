#include <cstdlib>
#include <memory>

#include <QCoreApplication>

#include "app/CommandLine.h"
#include "app/SignalWaiter.h"
#include "app/StartUp.h"
#include "app/config/Deployment.h"
#include "tool/logger/Console.h"
#include "tool/logger/Logger.h"
#include "tool/logger/SecretMask.h"

int main(int argc, char** argv) {
  streamhop::SignalWaiter::blockStopSignals();
  QCoreApplication app(argc, argv);

  auto mask = std::make_shared<streamhop::SecretMask>();
  streamhop::Console console(mask);
  streamhop::StartUpPaths paths;
  paths.deploymentFile = streamhop::deploymentPath(QCoreApplication::applicationDirPath());
  streamhop::StartUp startUp(console, mask, paths);
  const int status =
      startUp.run(app.arguments().mid(1), qEnvironmentVariable(streamhop::secretVariable));

  // Links and pumps may still run on their threads: nothing is closed in order.
  streamhop::FlushLog();
  std::_Exit(status);
}
