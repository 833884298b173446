#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>

#include "app/module/http/WebAccessPolicy.h"
#include "tool/logger/Console.h"
#include "tool/logger/SecretMask.h"

namespace streamhop {

// Web mode's status reports on the WebSocket "/ws": the newest client receives each report
// as one text message, and the one before it is closed. Only clients the access policy allows are
// taken: a foreign origin gets 403 at the upgrade, a foreign Host is closed right after it. Reports
// may come from any thread; the sends run one at a time on the feed's own thread.
class StatusFeed {
 public:
  StatusFeed(Console& console, std::shared_ptr<const SecretMask> mask);
  ~StatusFeed();
  StatusFeed(const StatusFeed&) = delete;
  StatusFeed& operator=(const StatusFeed&) = delete;

  // Listens on "host:port" on the feed's thread and prints where; a failure is printed and
  // the relay goes on without the feed. Returns whether it listens.
  bool Start(const QString& address);
  // The port it listens on (0 before Start or after a failure).
  [[nodiscard]] quint16 port() const;

  // Logs the report {"code", "level", "message"} and sends it to the status connection,
  // its text masked before either.
  void SendMessage(const QString& level, int code, const QString& text);

 private:
  void accept();
  void send(const QString& text);

  Console& console;
  const std::shared_ptr<const SecretMask> mask;
  QThread thread;
  const std::unique_ptr<QWebSocketServer> server;  // lives on thread; made once
  QPointer<QWebSocket> status;                     // touched on thread only
  std::optional<WebAccessPolicy> access;           // set on thread once listening
  std::atomic<quint16> listeningPort{0};
};

// "host:port" split; the host "0.0.0.0" or empty is any IPv4 address.
struct ListenAddress {
  QHostAddress host;
  quint16 port = 0;
  bool valid = false;
};
[[nodiscard]] ListenAddress parseListenAddress(const QString& address);

}  // namespace streamhop
