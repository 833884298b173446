/*
 * Ties the scanner's parts together behind one start() and stop(). The constructor seeds the state
 * from the config and installs the API routes on it; start() then opens the optional data ports
 * and either a stalled listener or the HTTP listener. The HTTP listener works through the shared
 * route table and reply script, and hands requests back through hooks that log them, schedule
 * callbacks and pass on WebSocket upgrades.
 */
#include "ScannerEmulator.h"

#include <QTimer>

#include "ScannerApiRoutes.h"

namespace veyrun::emulator {

ScannerEmulator::ScannerEmulator(EmulatorConfig config, QObject* parent)
    : QObject(parent),
      config(std::move(config)),
      rpcService(new RpcService(this)),
      streams(new ScannerDataPorts(this)),
      recordCallbacks(new RecordPointCallbacks(this->config.address, this)),
      push(new LivePush(this->config.address, this)) {
  // Read through this->config, because the parameter of the same name has been moved from.
  scanner.model = this->config.model;
  scanner.serial = this->config.serial;
  // Must follow the model assignment, since the idle work status depends on it: 1 for pellar, 0
  // for the others.
  scanner.resetWork();
  ScannerApiRoutes::install(table, scanner);
}

ScannerEmulator::~ScannerEmulator() = default;

bool ScannerEmulator::start() {
  if (!config.address.isLoopback() && !config.allowNonLoopback) {
    failure = QStringLiteral("refusing to bind %1: not a loopback address")
                  .arg(config.address.toString());
    return false;
  }
  if (config.dataPorts && !streams->start(config.address, *config.dataPorts)) {
    failure = streams->errorString();
    return false;
  }
  if (config.stalled) {
    if (!stalledListener.listen(config.address, config.port)) {
      failure =
          QStringLiteral("cannot open a stalled listener on %1").arg(config.address.toString());
      return false;
    }
    return true;
  }
  HttpServices services;
  services.routes = &table;
  services.script = &replies;
  services.record = [this](const HttpRequest& request) {
    // Logged before the signal, so a slot already finds the request in requests().
    log.push_back(request);
    emit requestReceived(request);
    if (request.path() == QStringLiteral("/slam/record_point") && scanner.callbackAfterRecord &&
        scanner.isFirstGeneration()) {
      // After the answer, as the scanner reports a point once it has taken it.
      QTimer::singleShot(0, this, [this] {
        // The index is worked out when the timer fires, not when the request arrives; with three
        // points stored by then it is 2.
        recordCallbacks->send(QString::number(scanner.recordPoints.size() - 1),
                              QStringLiteral("0"));
      });
    }
  };
  services.upgrade = [this](QTcpSocket* socket, const HttpRequest& request) {
    return request.path() == QStringLiteral("/ws") && rpcService->takeOver(socket);
  };
  listener = new HttpListener(std::move(services), this);
  if (!listener->listen(config.address, config.port)) {
    failure = listener->errorString();
    return false;
  }
  return true;
}

void ScannerEmulator::stop() {
  if (listener) listener->close();
  stalledListener.close();
  streams->stop();
}

quint16 ScannerEmulator::port() const {
  // A stalled emulator never creates the HTTP listener, so its port comes from the other one.
  if (config.stalled) return stalledListener.port();
  return listener ? listener->port() : 0;
}

QString ScannerEmulator::origin() const {
  const QString host = config.address.protocol() == QAbstractSocket::IPv6Protocol
                           ? '[' + config.address.toString() + ']'
                           : config.address.toString();
  return QStringLiteral("http://%1:%2").arg(host).arg(port());
}

std::vector<HttpRequest> ScannerEmulator::requestsTo(const QString& path) const {
  std::vector<HttpRequest> matching;
  for (const HttpRequest& request : log) {
    if (request.path() == path) matching.push_back(request);
  }
  return matching;
}

}  // namespace veyrun::emulator
