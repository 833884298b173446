#pragma once

#include <QString>
#include <QStringList>

#include "app/model/common/Result.h"

namespace streamhop {

// The relay's command line, with each option's default.
struct Options {
  QString serverType = QStringLiteral("cmd");
  QString sn;
  QString secret;
  QString videoConnectionType = QStringLiteral("udp");
  QString protocolConnectionType;
  int videoLocalPort = 5000;
  int protocolLocalPort = 5001;
  QString videoDesIp = QStringLiteral("127.0.0.1");
  int videoDesPort = 6000;
  QString protocolDesIp = QStringLiteral("127.0.0.1");
  int protocolDesPort = 6001;
};

// Why the command line did not yield options: the help option, or a bad option.
struct CommandLineError {
  bool isHelp = false;
  QString message;  // the bad option's line; empty for help
};

// The environment variable that may carry the link code instead of -secret.
inline constexpr const char* secretVariable = "STREAMHOP_SECRET";

// Single-dash options "-name=value" or "-name value" ("--name" too), up to an optional
// "--"; any other argument is an error. A link code shorter than minLinkCodeLength is
// refused.
class CommandLine {
 public:
  // arguments without the program name. secretFromEnvironment serves when -secret is absent.
  [[nodiscard]] static Result<Options, CommandLineError> parse(
      const QStringList& arguments, const QString& secretFromEnvironment);
  // Every option with its usage text and default, as printed for help and for errors.
  [[nodiscard]] static QString usage();
};

}  // namespace streamhop
