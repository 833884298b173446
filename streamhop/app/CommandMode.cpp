#include "app/CommandMode.h"

#include <thread>

#include <QJsonObject>

#include "tool/logger/Logger.h"

namespace streamhop {
namespace {

// Command mode has no status feed: reports reach the log, errors at error level. What the
// app shows of them comes from the trouble lines on the output.
void logReport(const QString& level, int code, const QString& text) {
  const QJsonObject report{{QStringLiteral("code"), code},
                           {QStringLiteral("level"), level},
                           {QStringLiteral("message"), text}};
  if (level == QLatin1String("error")) {
    LogError(QStringLiteral("message:"), report);
  } else {
    LogInfo("message:", report);
  }
}

}  // namespace

CommandMode::CommandMode(GlobalContext& context, Options options, ModeServices services)
    : context(context), options(std::move(options)), services(std::move(services)) {
  if (!this->services.reporter) this->services.reporter = logReport;
}

Relay CommandMode::relayFromOptions(const Options& options) {
  Relay relay;
  relay.VideoConnectType = options.videoConnectionType;
  relay.VideoDesIp = options.videoDesIp;
  relay.VideoDesPort = options.videoDesPort;
  relay.VideoLocalPort = options.videoLocalPort;
  relay.ProtocolConnectType = options.protocolConnectionType;
  relay.ProtocolLocalPort = options.protocolLocalPort;
  relay.ProtocolDesIp = options.protocolDesIp;
  relay.ProtocolDesPort = options.protocolDesPort;
  return relay;
}

void CommandMode::Run() {
  context.ConnectStatus = LinkStatus::Connecting;
  if (!services.link) {
    LogError("no scanner link in this build");
    return;
  }
  Config config = context.config();
  SendFunction send =
      services.link->Run(config.Server.DeviceSN, config.Server.Secret, services.reporter, config);
  context.ConnectStatus = LinkStatus::Connected;

  config = context.config();
  config.Relay = relayFromOptions(options);
  context.setConfig(config);
  if (!services.relay) {
    LogError("no local relay in this build");
    return;
  }
  // The relay never returns; it outlives this thread.
  std::thread([relay = services.relay, send = std::move(send), reporter = services.reporter,
               settings = config.Relay] {
    relay->Run(send, reporter, settings);
  }).detach();
}

}  // namespace streamhop
