/*
 * Takes the relay from its arguments to an exit status. Options are checked first, then the
 * deployment file is read, since the configuration is completed from it, and the finished Config
 * goes into the context that both run modes work from. One signal waiter is started before the log
 * and the files are opened; the chosen mode blocks on it and then ends its own thread or servers.
 * The secret and the ICE passwords enter the shared mask as soon as each is known.
 */
#include "app/StartUp.h"

#include <stop_token>
#include <thread>

#include <QUrl>

#include "app/CommandLine.h"
#include "app/CommandMode.h"
#include "app/ModeServices.h"
#include "app/SignalWaiter.h"
#include "app/config/ConfigFile.h"
#include "app/config/Deployment.h"
#include "app/global/GlobalContext.h"
#include "app/module/server/TopicSegment.h"
#include "tool/logger/Logger.h"

namespace streamhop {
namespace {

constexpr int statusDone = 0;
constexpr int statusFatal = 1;
constexpr int statusBadCommandLine = 2;

}  // namespace

// The console is kept by reference and must outlive this object; the mask is shared with the log
// and the mode's services.
StartUp::StartUp(Console& console, std::shared_ptr<SecretMask> mask, StartUpPaths paths)
    : console(console), mask(std::move(mask)), paths(std::move(paths)) {}

int StartUp::run(const QStringList& arguments, const QString& secretFromEnvironment) {
  // A save killed by an earlier run left the link secret beside the configuration.
  RemoveConfigLeftovers(paths.configFile);
  const auto parsed = CommandLine::parse(arguments, secretFromEnvironment);
  if (!parsed) {
    // A request for help also arrives as a parse error, but prints only the usage and returns 0; a
    // real mistake prints its message first and returns 2.
    if (!parsed.error().isHelp) console.writeError(parsed.error().message + '\n');
    console.writeError(CommandLine::usage());
    return parsed.error().isHelp ? statusDone : statusBadCommandLine;
  }
  const Options& options = *parsed;
  // Comes before Init opens the log with this mask, so the secret is already known to it when the
  // first line is logged.
  mask->setLinkCode(options.secret);

  if (options.serverType != QLatin1String("cmd") && options.serverType != QLatin1String("web")) {
    console.print({QStringLiteral("不支持的启动模式")});
    return statusDone;
  }
  if (options.sn.isEmpty() || options.secret.isEmpty()) {
    console.print({QStringLiteral("启动参数缺失，sn和secret必须提供")});
    return statusDone;
  }
  // Both become topic levels: a wildcard or separator would widen what is subscribed.
  for (const auto& [flag, value] : {std::pair{"-sn", &options.sn}, {"-secret", &options.secret}}) {
    if (!isTopicSegment(*value)) {
      console.printError(
          QStringLiteral("invalid value for flag %1: \"/\", \"+\", \"#\" and NUL are not allowed")
              .arg(QLatin1String(flag)));
      return statusBadCommandLine;
    }
  }

  SignalWaiter stopSignals;
  stopSignals.start();
  console.print({QStringLiteral("当前启动模式"), options.serverType});
  Init(paths.logFolder, QStringLiteral("info"), true, mask);

  const auto deployment = LoadDeployment(paths.deploymentFile);
  if (!deployment) {
    console.printError(deployment.error().message);
    return statusFatal;
  }
  for (const ICEServer& server : deployment->ICEServers) {
    // Added before the configuration is read and before a mode starts. A password "a/b" is added
    // twice, as "a/b" and as "a%2Fb".
    mask->add(server.Password);
    // The TURN URI carries it percent-encoded.
    mask->add(QString::fromLatin1(QUrl::toPercentEncoding(server.Password)));
  }
  auto config = InitConfig(paths.configFile, *deployment);
  if (!config) {
    console.printError(config.error().message);
    return statusFatal;
  }
  // The command line wins over the file: whatever "server" held is replaced, in memory only, by
  // two values already checked to be non-empty topic levels.
  config->Server.DeviceSN = options.sn;
  config->Server.Secret = options.secret;

  context.setConfig(*config);
  const bool isCommandMode = options.serverType == QLatin1String("cmd");
  const int status =
      isCommandMode ? runCommandMode(options, stopSignals) : runWebMode(options, stopSignals);
  // Everything the run started has ended; what it logged reaches the file.
  FlushLog();
  return status;
}

int StartUp::runCommandMode(const Options& options, SignalWaiter& stopSignals) {
  CommandMode mode(context, options, makeModeServices(context, console, mask));
  // Stopped and joined before mode goes; an end by itself (bad settings) ends the wait.
  std::jthread modeThread([&mode, &stopSignals](const std::stop_token& stop) {
    // After a requested stop the wait below is already over, so only bad settings have to end it,
    // with status 1.
    if (mode.Run(stop) == RelayEnd::badSettings) stopSignals.endRun(statusFatal);
  });
  console.print({QStringLiteral("模式"), options.serverType, QStringLiteral("启动成功")});
  const SignalWaiter::Ending ending = stopSignals.waitDone();
  if (ending.bySignal) console.printError(QStringLiteral("caught signal, stopping..."));
  modeThread.request_stop();
  modeThread.join();
  // Without a signal the status is the one handed to endRun, and the closing message is left out.
  if (!ending.bySignal) return ending.status;
  console.printError(QStringLiteral("finished"));
  return statusDone;
}

int StartUp::runWebMode(const Options& options, SignalWaiter& stopSignals) {
  ModeServices services = makeWebModeServices(context, console, mask, paths.configFile);
  // A null web is logged and the run still waits for a signal, whereas a Start that fails ends it
  // at once with status 1.
  if (!services.web) {
    LogError("no web servers in this build");
  } else if (!services.web->Start(context)) {
    return statusFatal;
  }
  console.print({QStringLiteral("模式"), options.serverType, QStringLiteral("启动成功")});
  (void)stopSignals.waitDone();
  console.printError(QStringLiteral("caught signal, stopping..."));
  // The servers end the link and the relay they started; nothing else runs the link.
  services.web.reset();
  console.printError(QStringLiteral("finished"));
  return statusDone;
}

}  // namespace streamhop
