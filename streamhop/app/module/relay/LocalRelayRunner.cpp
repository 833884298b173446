#include "app/module/relay/LocalRelayRunner.h"

#include "app/module/relay/ProtocolStream.h"
#include "app/module/relay/RelaySides.h"
#include "app/module/relay/VideoStream.h"
#include "tool/logger/Logger.h"

namespace streamhop {

LocalRelayRunner::LocalRelayRunner(GlobalContext& context, Console& console)
    : context(context), console(console) {}

RelayEnd LocalRelayRunner::Run(SendFunction send, StatusReporter reporter, const Relay& settings,
                               std::stop_token stop) {
  const auto waits = context.config().System.waits;
  // With port 0 the kernel picks the data port; only the app reads this line.
  RelaySides sides(console, reporter, waits.localRetry, [this](quint16 port) {
    console.printUnmasked(QStringLiteral("protocol_local_port=%1").arg(port));
  });
  auto opened = sides.Open(settings, stop);
  if (!opened && opened.error() == SideTypeError::Stopped) return RelayEnd::stopped;
  if (!opened) {
    // The video side's type is told as a fatal record, the data side's on standard error.
    if (opened.error() == SideTypeError::UnknownVideoType) {
      writeLog(LogLevel::Fatal, {}, toLogArray("connect type error"),
               std::source_location::current());
    } else {
      console.printError(QStringLiteral("connect type error"));
    }
    return RelayEnd::badSettings;
  }
  ProtocolStream protocol(opened->data, std::move(send), reporter, settings.ProtocolDesIp,
                          settings.ProtocolDesPort, context.ProtocolStreamChan, console,
                          waits.localRetry);
  protocol.Start();
  VideoStream(opened->video, settings.VideoDesIp, settings.VideoDesPort, context.VideoStreamChan,
              console)
      .Run(stop);
  // The pumps stop with protocol; the video side is shut here.
  opened->video->Shut();
  return RelayEnd::stopped;
}

}  // namespace streamhop
