/*
 * Runs one local HTTP server per registered port and passes the requests of them all to a single
 * callback. registerPort opens a server and notes where it listens, and the servers share one
 * admission object.
 */
#include "slam/helper/HttpServerManager.h"

#include <algorithm>

#include "app/Global.h"

namespace veyrun {

HttpServerManager& HttpServerManager::getInstance() {
  // The preferences are read once, on the first call; limits changed later do not reach this
  // manager.
  static HttpServerManager manager(
      {.limits = LiveHttpLimits::fromPreferences(Global::instance().prefs())});
  return manager;
}

HttpServerManager::HttpServerManager(HttpServerSettings settings)
    : settings(std::move(settings)), admission(this->settings.limits) {}

HttpServerManager::~HttpServerManager() = default;

Result<void, PortRegistrationError> HttpServerManager::registerPort(quint16 port) {
  // Registering a port again succeeds without opening a second server.
  if (listeningPort(port)) return {};
  auto server = std::make_unique<LiveHttpServer>(
      port, [this](const LiveHttpRequest& request) { return handleRequests(request); }, admission);
  // Port 0 lets the system choose a free port, so the listening port can differ from the
  // registered one.
  const auto listening =
      server->listenOn(settings.bindAddress, settings.ephemeralPorts ? quint16{0} : port);
  if (!listening) return tl::unexpected(listening.error());
  // Kept only once it listens; after a failure the server is destroyed and the port can be
  // registered anew.
  servers.push_back({std::move(server), *listening});
  return {};
}

std::optional<quint16> HttpServerManager::listeningPort(quint16 port) const {
  const auto found = std::find_if(servers.begin(), servers.end(), [port](const Bound& bound) {
    return bound.server->registeredPort() == port;
  });
  if (found == servers.end()) return std::nullopt;
  return found->listening;
}

LiveHttpAnswer HttpServerManager::handleRequests(const LiveHttpRequest& request) {
  // Looked up per request, so a callback set after registerPort still takes effect.
  if (!requestCallback) {
    return {QStringLiteral("unavailable"), QHttpServerResponder::StatusCode::ServiceUnavailable};
  }
  return requestCallback(request);
}

}  // namespace veyrun
