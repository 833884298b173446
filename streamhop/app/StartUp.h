#pragma once

#include <memory>

#include <QString>
#include <QStringList>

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
// then it waits for a stop signal. Returns the exit status.
class StartUp {
 public:
  StartUp(Console& console, std::shared_ptr<SecretMask> mask, StartUpPaths paths);

  // arguments without the program name; secretFromEnvironment is $STREAMHOP_SECRET.
  [[nodiscard]] int run(const QStringList& arguments, const QString& secretFromEnvironment);

 private:
  Console& console;
  std::shared_ptr<SecretMask> mask;
  StartUpPaths paths;
  GlobalContext context;  // outlives start-up: the mode's threads keep using it
};

}  // namespace streamhop
