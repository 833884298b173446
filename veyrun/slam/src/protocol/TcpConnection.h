#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>

#include "slam/src/protocol/TcpConnectionSettings.h"
#include "utils/Observable.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

class QtTimerSource;

// A byte stream from one host and port that reconnects by itself until
// `disconnect`. It carries raw chunks only; framing is the caller's. Every
// attempt that fails and every connection that ends calls `onConnect(false)`
// once; a connection that came up called `onConnect(true)` once before.
// `disconnect` during an attempt reports nothing. UI thread only.
class TcpConnection : public QObject {
  Q_OBJECT

 public:
  explicit TcpConnection(TcpConnectionSettings settings = {}, QObject* parent = nullptr);
  // `timers` runs the connect time-out and the reconnect pause; it must outlive the connection.
  TcpConnection(TcpConnectionSettings settings, TimerSource& timers, QObject* parent = nullptr);
  ~TcpConnection() override;

  // Starts connecting to the host and port of `uri` (its scheme is ignored:
  // "tcp://localhost:p" and "http://host:p" connect alike). An empty host or
  // port 0 writes one error line and nothing is tried.
  void startConnect(const QString& uri, std::function<void(bool)> onConnect = {});
  // Stops every further attempt and closes the socket at once.
  void disconnect();

  // Chunks exactly as the socket delivered them, from the moment of listening;
  // earlier chunks are not replayed. Listeners run on a later turn of the loop.
  [[nodiscard]] Subscription listen(std::function<void(const QByteArray&)> onData) {
    return chunks.listen(std::move(onData));
  }
  [[nodiscard]] Broadcast<QByteArray>& data() { return chunks; }

  [[nodiscard]] bool isConnected() const { return connected; }
  [[nodiscard]] bool shouldReconnect() const { return reconnect; }

 private:
  void connectLoop();
  void onSocketConnected();
  void onSocketError(QAbstractSocket::SocketError error);
  void onConnectTimeout();
  void onSocketDone();
  void failAttempt(const QString& reason);
  void retry();
  void dropSocket();
  void cancelTimers();
  void readChunks();
  void notify(bool isUp);

  TcpConnectionSettings settings;
  std::unique_ptr<QtTimerSource> ownTimers;
  TimerSource& timers;
  QString uri;
  QString host;
  int port = 0;
  std::function<void(bool)> onConnect;
  std::unique_ptr<QTcpSocket> socket;
  TimerSource::Handle connectTimer = 0;
  TimerSource::Handle retryTimer = 0;
  bool connected = false;
  bool reconnect = false;
  Broadcast<QByteArray> chunks;
};

}  // namespace veyrun
