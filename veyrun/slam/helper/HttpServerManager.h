#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "slam/helper/HttpServerSettings.h"
#include "slam/helper/LiveHttpAnswer.h"
#include "slam/helper/LiveHttpRequest.h"
#include "slam/helper/LiveHttpServer.h"
#include "slam/service/HttpPortRegistrar.h"

namespace veyrun {

// The app's local HTTP servers for live data, one per registered port, all
// answering through one request callback. UI thread only.
class HttpServerManager final : public HttpPortRegistrar {
 public:
  using RequestCallback = std::function<LiveHttpAnswer(const LiveHttpRequest&)>;

  // The process's manager, on all IPv4 addresses at the registered ports, with the
  // request limits of the app's preferences.
  static HttpServerManager& getInstance();

  explicit HttpServerManager(HttpServerSettings settings = {});
  ~HttpServerManager() override;
  HttpServerManager(const HttpServerManager&) = delete;
  HttpServerManager& operator=(const HttpServerManager&) = delete;

  [[nodiscard]] Result<void, PortRegistrationError> registerPort(quint16 port) override;

  // Every later request goes to `callback`; without one, requests are answered
  // "503 unavailable".
  void setRequestCallback(RequestCallback callback) { requestCallback = std::move(callback); }

  [[nodiscard]] std::size_t serverCount() const { return servers.size(); }
  // Where the server of a registered port listens; none when it is not registered.
  [[nodiscard]] std::optional<quint16> listeningPort(quint16 port) const;

 private:
  struct Bound {
    std::unique_ptr<LiveHttpServer> server;
    quint16 listening;
  };

  LiveHttpAnswer handleRequests(const LiveHttpRequest& request);

  HttpServerSettings settings;
  RequestCallback requestCallback;
  LiveHttpAdmission admission;  // before the servers, whose connections it counts
  std::vector<Bound> servers;
};

}  // namespace veyrun
