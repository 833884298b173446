/*
 * Builds the relay's two local endpoints and keeps trying until both are open at once. Open makes
 * the video side first and the data side second through makeSide, and opens each through
 * openUnlessStopped so that a stop request can break off a wait. A failure to open either side
 * throws away the whole round, and after a pause the next one starts with new objects.
 */
#include "app/module/relay/RelaySides.h"

#include <condition_variable>
#include <mutex>

#include "app/connection/tcpConnect/TCPConnection.h"
#include "app/connection/udpConnect/UDPConnection.h"
#include "app/model/common/LinkTrouble.h"
#include "tool/logger/Logger.h"

namespace streamhop {
namespace {

// The local sides never listen beyond this host, whatever the settings' address fields say.
const QString localAddress = QStringLiteral("127.0.0.1");

constexpr int videoOpenCode = 6;
constexpr int dataOpenCode = 7;

QString connectErrorText(const QString& type) {
  return type + QStringLiteral(" connect error");
}

// Waits for pause; false when stop came first.
bool pauseUnlessStopped(std::chrono::milliseconds pause, const std::stop_token& stop) {
  std::mutex mutex;
  std::unique_lock lock(mutex);
  return !std::condition_variable_any().wait_for(lock, stop, pause, [] { return false; });
}

// Opens side; stop shuts it, so that a TCP side waiting for its first client gives up.
Result<void> openUnlessStopped(Connection& side, const std::stop_token& stop) {
  // The callback is removed when this function returns, and its removal waits for a Shut already
  // running on another thread, so side is not touched through it afterwards.
  const std::stop_callback shutOnStop(stop, [&side] { side.Shut(); });
  return side.StartConnect();
}

}  // namespace

std::shared_ptr<Connection> GetTcpConn(const QString& address, int port, Console& console) {
  return std::make_shared<TCPConnection>(address, port, console);
}

std::shared_ptr<Connection> GetUdpConn(const QString& address, int port) {
  return std::make_shared<UDPConnection>(address, port);
}

RelaySides::RelaySides(Console& console, StatusReporter reporter,
                       std::chrono::milliseconds retryWait, DataPortHandler onDataPort)
    : console(console),
      reporter(std::move(reporter)),
      retryWait(retryWait),
      onDataPort(std::move(onDataPort)) {}

std::shared_ptr<Connection> RelaySides::makeSide(const QString& type, int port,
                                                 const DataPortHandler& onPort) const {
  // The comparison is exact, so "TCP" in capitals yields null just as an unknown word does.
  if (type == QLatin1String("tcp"))
    return std::make_shared<TCPConnection>(localAddress, port, console, onPort);
  if (type == QLatin1String("udp"))
    return std::make_shared<UDPConnection>(localAddress, port, onPort);
  return nullptr;
}

Result<OpenedSides, SideTypeError> RelaySides::Open(const Relay& settings,
                                                    const std::stop_token& stop) {
  const DataPortHandler dataPortHandler =
      settings.ProtocolLocalPort == 0 ? onDataPort : DataPortHandler();
  // Told once per streak of failures, and once when it ends.
  bool busyTold = false;
  const auto tellBusy = [&](bool busy) {
    // Three failed rounds and then a success print two lines: busy at the first failure, none at
    // the end. A success in the first round prints nothing.
    if (busy == busyTold) return;
    busyTold = busy;
    console.printUnmasked(troubleLine(busy ? LinkTrouble::localPortBusy : LinkTrouble::none));
  };
  const auto stopped = tl::unexpected(SideTypeError::Stopped);
  for (;;) {
    // A retry comes back through here, so a stop during the pause is seen before another side is
    // built.
    if (stop.stop_requested()) return stopped;
    auto video = makeSide(settings.VideoConnectType, settings.VideoLocalPort, {});
    if (!video) return tl::unexpected(SideTypeError::UnknownVideoType);
    if (auto opened = openUnlessStopped(*video, stop); !opened) {
      // A stop shuts the side and can make the open fail, so it is checked before the failure is
      // logged and reported.
      if (stop.stop_requested()) return stopped;
      LogError(connectErrorText(settings.VideoConnectType), opened.error());
      tellBusy(true);
      reporter(QStringLiteral("error"), videoOpenCode, opened.error().message);
      if (!pauseUnlessStopped(retryWait, stop)) return stopped;
      continue;
    }
    auto data = makeSide(settings.ProtocolConnectType, settings.ProtocolLocalPort, dataPortHandler);
    if (!data) {
      (void)video->Close();
      return tl::unexpected(SideTypeError::UnknownProtocolType);
    }
    if (auto opened = openUnlessStopped(*data, stop); !opened) {
      // The next round builds both sides anew, so the video side that did open is shut here first.
      video->Shut();
      if (stop.stop_requested()) return stopped;
      LogError(connectErrorText(settings.ProtocolConnectType), opened.error());
      tellBusy(true);
      reporter(QStringLiteral("error"), dataOpenCode, opened.error().message);
      if (!pauseUnlessStopped(retryWait, stop)) return stopped;
      continue;
    }
    tellBusy(false);
    return OpenedSides{std::move(video), std::move(data)};
  }
}

}  // namespace streamhop
