#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "app/CommandLine.h"
#include "app/SignalWaiter.h"
#include "app/global/GlobalContext.h"
#include "tool/logger/Console.h"
#include "tool/logger/SecretMask.h"

namespace streamhop {

// Where the relay reads and writes, relative to the working folder by default.
struct StartUpPaths {
  QString configFile = QStringLiteral("./config.yaml");
  QString logFolder = QStringLiteral("./log/");
  QString deploymentFile;
};

// The relay's start-up: options, refusals, signals, log, configuration and the run mode;
// then it waits for a stop signal, or for the mode to end by itself, and ends the mode in
// order: its loops stop, its threads are joined, the broker session and the sockets are
// closed and the log is flushed before run returns the exit status.
class StartUp {
 public:
  StartUp(Console& console, std::shared_ptr<SecretMask> mask, StartUpPaths paths);

  // arguments without the program name; secretFromEnvironment is $STREAMHOP_SECRET.
  [[nodiscard]] int run(const QStringList& arguments, const QString& secretFromEnvironment);

 private:
  [[nodiscard]] int runCommandMode(const Options& options, SignalWaiter& stopSignals);
  [[nodiscard]] int runWebMode(const Options& options, SignalWaiter& stopSignals);

  Console& console;
  std::shared_ptr<SecretMask> mask;
  StartUpPaths paths;
  GlobalContext context;  // shared by the mode's threads, which end before run returns
};

}  // namespace streamhop
