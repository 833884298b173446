#pragma once

#include <memory>

#include <QString>

#include "app/model/common/LocalRelay.h"
#include "app/model/common/ScannerLink.h"
#include "app/model/common/WebServers.h"
#include "app/module/http/controller/config/ConfigController.h"
#include "app/module/http/controller/stream/StreamController.h"
#include "app/module/http/router/Router.h"
#include "app/module/websocket/StatusFeed.h"
#include "tool/logger/Console.h"
#include "tool/logger/SecretMask.h"

namespace streamhop {

// Web mode: the HTTP interface on WsHost and the status feed on HttpHost (the settings'
// names are swapped), each on a thread of its own.
class WebMode : public WebServers {
 public:
  WebMode(Console& console, std::shared_ptr<SecretMask> mask, QString configPath,
          std::shared_ptr<ScannerLink> link, std::shared_ptr<LocalRelay> relay,
          std::shared_ptr<StatusFeed> feed);

  // Relay settings that do not pass CheckRelay are written to standard error and logged;
  // both servers start all the same. A feed that cannot listen is printed and left out;
  // an HTTP interface that cannot listen is printed, written to standard error and returned.
  [[nodiscard]] Result<void> Start(GlobalContext& context) override;

  // The HTTP port once started (tests start on port 0).
  [[nodiscard]] quint16 httpPort() const { return listeningPort; }

 private:
  Console& console;
  std::shared_ptr<SecretMask> mask;
  const QString configPath;
  const std::shared_ptr<ScannerLink> link;
  const std::shared_ptr<LocalRelay> relay;
  const std::shared_ptr<StatusFeed> feed;
  std::unique_ptr<ConfigController> config;
  std::unique_ptr<StreamController> stream;
  std::unique_ptr<Router> router;
  quint16 listeningPort = 0;
};

}  // namespace streamhop
