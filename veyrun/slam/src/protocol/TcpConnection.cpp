/*
 * Keeps at most one socket to a host and port and replaces it after every failure or close until
 * told to stop. startConnect() enters connectLoop(), which makes a fresh socket and arms the
 * connect time-out. Errors, time-outs and closes meet in onSocketDone(), which drops the socket,
 * reports false and has retry() arm the pause that leads back to connectLoop(). The reconnect flag
 * keeps this cycle going, and a timer handle of 0 means that no such timer is pending.
 */
#include "slam/src/protocol/TcpConnection.h"

#include <chrono>

#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QPointer>
#include <QUrl>

#include "utils/log/LogUtils.h"
#include "widgets/dialog/QtTimerSource.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(tcpLog, "veyrun.slam.tcp")

const QString tcpConnectionTag = QStringLiteral("Tcp");
const QString logOperation = QStringLiteral("TcpConnection");

}  // namespace

// timers refers to what ownTimers holds, so ownTimers must stay declared before it in the class.
TcpConnection::TcpConnection(TcpConnectionSettings settings, QObject* parent)
    : QObject(parent),
      settings(settings),
      ownTimers(std::make_unique<QtTimerSource>()),
      timers(*ownTimers) {}

TcpConnection::TcpConnection(TcpConnectionSettings settings, TimerSource& timers, QObject* parent)
    : QObject(parent), settings(settings), timers(timers) {}

// Ends without calling onConnect, unlike disconnect() on a connection that was up.
TcpConnection::~TcpConnection() {
  reconnect = false;
  cancelTimers();
  dropSocket();
}

void TcpConnection::startConnect(const QString& address, std::function<void(bool)> callback) {
  // A restart discards the running connection or pending retry without reporting false to the old
  // callback.
  cancelTimers();
  dropSocket();
  connected = false;
  reconnect = true;
  uri = address;
  const QUrl url(address);
  host = url.host();
  port = url.port(0);
  onConnect = std::move(callback);
  LogUtils::i(tcpConnectionTag, logOperation, QStringLiteral("连接， ") + address);
  connectLoop();
}

void TcpConnection::disconnect() {
  qCInfo(tcpLog) << "connectionClosed";
  reconnect = false;
  cancelTimers();
  // Remembered before the flag is cleared. The report comes last, so the callback already sees
  // isConnected() as false.
  const bool wasConnected = connected;
  dropSocket();
  connected = false;
  if (wasConnected) notify(false);
}

void TcpConnection::connectLoop() {
  if (host.isEmpty() || port <= 0 || port > 65535) {
    // Nobody awaits this loop, so the bad address ends it as an error line
    // instead of an exception that would end the process.
    qCWarning(tcpLog).noquote() << "TCP地址异常" << uri;
    LogUtils::e(tcpConnectionTag, logOperation, QStringLiteral("TCP地址异常"));
    return;
  }
  socket = std::make_unique<QTcpSocket>();
  // Scanners and the relay are local peers: a proxy from the environment must not stand in between.
  socket->setProxy(QNetworkProxy::NoProxy);
  QTcpSocket* current = socket.get();
  QObject::connect(current, &QTcpSocket::connected, this, &TcpConnection::onSocketConnected);
  QObject::connect(current, &QTcpSocket::errorOccurred, this, &TcpConnection::onSocketError);
  QObject::connect(current, &QTcpSocket::readyRead, this, &TcpConnection::readChunks);
  // A close by the peer raises errorOccurred first, and onSocketError() detaches the socket there,
  // so one end is not reported twice.
  QObject::connect(current, &QTcpSocket::disconnected, this, [this] {
    if (!connected) return;
    LogUtils::e(tcpConnectionTag, logOperation, QStringLiteral("异常, TCP连接断开"));
    readChunks();
    onSocketDone();
  });
  // Armed before connectToHost(), so an error raised within that call already finds the timer to
  // cancel.
  connectTimer = timers.startSingleShot(settings.connectTimeout, [this] {
    // The handle is spent once the timer fires; clearing it keeps failAttempt() from cancelling
    // it.
    connectTimer = 0;
    onConnectTimeout();
  });
  current->connectToHost(host, static_cast<quint16>(port));
}

void TcpConnection::onSocketConnected() {
  if (connectTimer != 0) timers.cancel(std::exchange(connectTimer, 0));
  LogUtils::i(tcpConnectionTag, logOperation, QStringLiteral("连接 %1 成功").arg(port));
  connected = true;
  notify(true);
}

void TcpConnection::onSocketError(QAbstractSocket::SocketError error) {
  if (!socket) return;
  // The flag, not the error code, separates a failed attempt from a connection that broke.
  if (!connected) {
    failAttempt(socket->errorString());
    return;
  }
  const QString reason = error == QAbstractSocket::RemoteHostClosedError
                             ? QStringLiteral("TCP连接断开")
                             : socket->errorString();
  LogUtils::e(tcpConnectionTag, logOperation, QStringLiteral("异常, ") + reason);
  // Bytes that came with the close still belong to the stream.
  readChunks();
  onSocketDone();
}

void TcpConnection::onConnectTimeout() {
  if (!socket || connected) return;
  failAttempt(QStringLiteral("Connection timed out"));
}

void TcpConnection::failAttempt(const QString& reason) {
  // Fractions are kept: 3000 ms is logged as 3 and 1500 ms as 1.5.
  const double seconds = std::chrono::duration<double>(settings.reconnectDelay).count();
  LogUtils::e(tcpConnectionTag, logOperation,
              QStringLiteral("连接 %1 错误, %2. %3秒后重连")
                  .arg(port)
                  .arg(reason, QString::number(seconds)));
  if (connectTimer != 0) timers.cancel(std::exchange(connectTimer, 0));
  onSocketDone();
}

void TcpConnection::onSocketDone() {
  dropSocket();
  connected = false;
  // The callback may delete this object, after which no member may be touched. If it called
  // disconnect() instead, retry() sees reconnect as false and stops.
  const QPointer<TcpConnection> self(this);
  notify(false);
  if (!self) return;
  retry();
}

void TcpConnection::retry() {
  if (!reconnect) return;
  retryTimer = timers.startSingleShot(settings.reconnectDelay, [this] {
    retryTimer = 0;
    // The callback may have called startConnect() before this timer was armed; a socket then
    // exists and must not be replaced.
    if (reconnect && !socket) connectLoop();
  });
}

void TcpConnection::readChunks() {
  if (!socket) return;
  const QByteArray chunk = socket->readAll();
  // Also called at a close, when nothing may be left to read; listeners get no empty chunk.
  if (!chunk.isEmpty()) chunks.add(chunk);
}

void TcpConnection::notify(bool isUp) {
  if (onConnect) {
    // The callback may replace itself or disconnect: call a copy.
    const auto callback = onConnect;
    callback(isUp);
  }
}

void TcpConnection::dropSocket() {
  // This may run inside one of the socket's own signals: detach it first, then let it go later.
  if (QTcpSocket* old = socket.release()) {
    // abort() can emit disconnected at once. Detached, and with the socket member already null, it
    // cannot re-enter onSocketDone().
    QObject::disconnect(old, nullptr, this, nullptr);
    old->abort();
    old->deleteLater();
  }
}

void TcpConnection::cancelTimers() {
  if (connectTimer != 0) timers.cancel(std::exchange(connectTimer, 0));
  if (retryTimer != 0) timers.cancel(std::exchange(retryTimer, 0));
}

}  // namespace veyrun
