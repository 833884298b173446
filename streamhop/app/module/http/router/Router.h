#pragma once

#include <memory>

#include <QHttpServer>
#include <QString>
#include <QThread>

#include "app/model/common/Result.h"
#include "app/module/http/controller/config/ConfigController.h"
#include "app/module/http/controller/stream/StreamController.h"

namespace streamhop {

// Web mode's HTTP interface on a thread of its own.
class Router {
 public:
  Router(ConfigController& config, StreamController& stream);
  ~Router();
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  // Listens on "host:port" and serves the routes; the listen error otherwise. Returns the
  // port it listens on.
  [[nodiscard]] Result<quint16> Start(const QString& address);

 private:
  ConfigController& config;
  StreamController& stream;
  QThread thread;
  const std::unique_ptr<QHttpServer> server;  // lives on thread
};

}  // namespace streamhop
