/*
 * Builds the console and start-up objects, then returns the result of StartUp's run as the exit
 * code.
 */
#include <memory>

#include <QCoreApplication>

#include "app/CommandLine.h"
#include "app/SignalWaiter.h"
#include "app/StartUp.h"
#include "app/config/Deployment.h"
#include "tool/logger/Console.h"
#include "tool/logger/SecretMask.h"

int main(int argc, char** argv) {
  streamhop::SignalWaiter::blockStopSignals();
  QCoreApplication app(argc, argv);

  auto mask = std::make_shared<streamhop::SecretMask>();
  streamhop::Console console(mask);
  streamhop::StartUpPaths paths;
  // applicationDirPath needs the QCoreApplication made above.
  paths.deploymentFile = streamhop::deploymentPath(QCoreApplication::applicationDirPath());
  streamhop::StartUp startUp(console, mask, paths);
  // Returns once the run has ended in order: its threads joined, its sessions closed.
  return startUp.run(app.arguments().mid(1), qEnvironmentVariable(streamhop::secretVariable));
}
