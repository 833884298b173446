#include "app/module/relay/LocalRelayRunner.h"

#include "app/module/relay/ProtocolStream.h"
#include "app/module/relay/RelaySides.h"
#include "app/module/relay/VideoStream.h"
#include "tool/logger/Logger.h"

namespace streamhop {

LocalRelayRunner::LocalRelayRunner(GlobalContext& context, Console& console)
    : context(context), console(console) {}

void LocalRelayRunner::Run(SendFunction send, StatusReporter reporter, const Relay& settings) {
  const auto waits = context.config().System.waits;
  // With port 0 the kernel picks the data port; only the app reads this line.
  RelaySides sides(console, reporter, waits.localRetry, [this](quint16 port) {
    console.printUnmasked(QStringLiteral("protocol_local_port=%1").arg(port));
  });
  auto opened = sides.Open(settings);
  if (!opened) {
    if (opened.error() == SideTypeError::UnknownVideoType) LogFatal("connect type error");
    console.printError(QStringLiteral("connect type error"));
    endAfterFatal();
  }
  ProtocolStream protocol(opened->data, std::move(send), reporter, settings.ProtocolDesIp,
                          settings.ProtocolDesPort, context.ProtocolStreamChan, console,
                          waits.localRetry);
  protocol.Start();
  VideoStream(opened->video, settings.VideoDesIp, settings.VideoDesPort, context.VideoStreamChan,
              console)
      .Run();
}

}  // namespace streamhop
