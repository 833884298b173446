#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace veyrun::emulator {

// The scanner's WebSocket at "/ws" on the HTTP port: sends JSON-RPC 2.0
// notifications and raw frames on cue and records what clients send back.
class RpcService : public QObject {
  Q_OBJECT

 public:
  enum class UpgradeMode {
    accept,
    refuse,          // answers the upgrade with 403
    delay,           // accepts after `upgradeDelay`
    closeAfterOpen,  // accepts, then closes at once
  };

  explicit RpcService(QObject* parent = nullptr);

  void setUpgradeMode(UpgradeMode mode) { upgradeMode = mode; }
  void setUpgradeDelay(std::chrono::milliseconds delay) { upgradeDelay = delay; }
  // Takes over a socket with an unread upgrade request; false when refused.
  [[nodiscard]] bool takeOver(QTcpSocket* socket);

  // To every open client. Returns how many got it.
  int notify(const QString& method, const QJsonObject& params);
  int sendText(const QString& text);
  int sendBinary(const QByteArray& bytes);
  // The largest frame a message is cut into from now on (Qt's 512 KiB by default).
  void setOutgoingFrameSize(quint64 bytes);

  [[nodiscard]] int clientCount() const;
  // Every text frame received from clients, in order.
  [[nodiscard]] const QStringList& received() const { return texts; }

 signals:
  void clientConnected();
  void textReceived(const QString& text);

 private:
  void onNewConnection();

  QWebSocketServer server;
  std::vector<QPointer<QWebSocket>> clients;
  QStringList texts;
  UpgradeMode upgradeMode = UpgradeMode::accept;
  std::chrono::milliseconds upgradeDelay{3500};
};

}  // namespace veyrun::emulator
