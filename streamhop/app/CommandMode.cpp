#include "app/CommandMode.h"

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

RelayEnd CommandMode::Run(const std::stop_token& stop) {
  context.ConnectStatus = LinkStatus::Connecting;
  if (!services.link) {
    LogError("no scanner link in this build");
    return RelayEnd::stopped;
  }
  // Shut for good: a Run that starts after the stop returns at once as well.
  const std::stop_callback shutLink(stop, [this] { services.link->Shut(); });
  Config config = context.config();
  SendFunction send =
      services.link->Run(config.Server.DeviceSN, config.Server.Secret, services.reporter, config);
  if (stop.stop_requested()) return RelayEnd::stopped;
  context.ConnectStatus = LinkStatus::Connected;

  config = context.config();
  config.Relay = relayFromOptions(options);
  context.setConfig(config);
  if (!services.relay) {
    LogError("no local relay in this build");
    return RelayEnd::stopped;
  }
  return services.relay->Run(std::move(send), services.reporter, config.Relay, stop);
}

}  // namespace streamhop
