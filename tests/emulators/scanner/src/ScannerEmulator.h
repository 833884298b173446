#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QHostAddress>
#include <QObject>
#include <QString>

#include "HttpListener.h"
#include "HttpRequest.h"
#include "LivePush.h"
#include "RecordPointCallbacks.h"
#include "ReplyScript.h"
#include "RouteTable.h"
#include "RpcService.h"
#include "ScannerDataPorts.h"
#include "ScannerState.h"
#include "StalledListener.h"

namespace veyrun::emulator {

struct EmulatorConfig {
  ScannerModel model = ScannerModel::sorvik;
  QString serial = QStringLiteral("SORVIK123456");
  QHostAddress address = QHostAddress::LocalHost;
  quint16 port = 0;  // 0 picks a free port
  // Binding anything but a loopback address needs this set.
  bool allowNonLoopback = false;
  // Connections to the port never complete (for connect time-outs).
  bool stalled = false;
  // The TCP data ports, opened on the same address when set.
  std::optional<DataPortsConfig> dataPorts = std::nullopt;
};

// One scanner of either generation on one port: the HTTP API, scripted
// replies and faults, the WebSocket at "/ws", and a log of every request;
// optionally its TCP data ports beside it.
// UI thread only.
class ScannerEmulator : public QObject {
  Q_OBJECT

 public:
  explicit ScannerEmulator(EmulatorConfig config = {}, QObject* parent = nullptr);
  ~ScannerEmulator() override;

  // False with `errorString` when the address may not or cannot be bound.
  [[nodiscard]] bool start();
  void stop();
  [[nodiscard]] quint16 port() const;
  [[nodiscard]] const QHostAddress& address() const { return config.address; }
  // "http://" host ":" port, with an IPv6 host in brackets.
  [[nodiscard]] QString origin() const;
  [[nodiscard]] const QString& errorString() const { return failure; }

  [[nodiscard]] ReplyScript& script() { return replies; }
  [[nodiscard]] RouteTable& routes() { return table; }
  [[nodiscard]] ScannerState& state() { return scanner; }
  [[nodiscard]] RpcService& rpc() { return *rpcService; }
  [[nodiscard]] ScannerDataPorts& dataPorts() { return *streams; }
  // The record-point callbacks to the app; set their port to send any.
  [[nodiscard]] RecordPointCallbacks& callbacks() { return *recordCallbacks; }
  // The push of point clouds and poses to the app's live-data ports; set them to send any.
  [[nodiscard]] LivePush& livePush() { return *push; }
  [[nodiscard]] const std::vector<HttpRequest>& requests() const { return log; }
  // The requests of one path, in order.
  [[nodiscard]] std::vector<HttpRequest> requestsTo(const QString& path) const;

 signals:
  void requestReceived(const veyrun::emulator::HttpRequest& request);

 private:
  EmulatorConfig config;
  ScannerState scanner;
  RouteTable table;
  ReplyScript replies;
  std::vector<HttpRequest> log;
  RpcService* rpcService;
  ScannerDataPorts* streams;
  RecordPointCallbacks* recordCallbacks;
  LivePush* push;
  HttpListener* listener = nullptr;
  StalledListener stalledListener;
  QString failure;
};

}  // namespace veyrun::emulator
