/*
 * Opens a WebSocket link to the scanner, wraps it in a JSON-RPC peer and feeds the listed
 * notifications into `notifications`. connect() makes a new peer for each attempt, and `peer`
 * marks the one that counts: code that runs late compares its own peer with it and gives up when
 * it was replaced. A failed open and a link closed for an oversized message both schedule another
 * connect() while `retry` is set.
 */
#include "slam/src/protocol/BaseSlamRpc.h"

#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorowebsocket.h>

#include "utils/Detached.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(rpcLog, "veyrun.slam.rpc")

}  // namespace

const QStringList BaseSlamRpc::notificationMethods = {
    QStringLiteral("OnMappingStatus"), QStringLiteral("OnDeviceStatus"),
    QStringLiteral("OnSysTime"),       QStringLiteral("OnSlamRecordPoint"),
    QStringLiteral("OnDeviceInfo"),    QStringLiteral("OnSdCardStatus"),
    QStringLiteral("OnDeviceErrors"),  QStringLiteral("OnBattery"),
};

BaseSlamRpc::BaseSlamRpc(QString host, int port, SlamRpcSettings settings, QObject* parent)
    : QObject(parent), scannerHost(std::move(host)), scannerPort(port), settings(settings) {}

BaseSlamRpc::~BaseSlamRpc() {
  dropPeer();
}

void BaseSlamRpc::dropPeer() {
  // An attempt may still be waiting on this socket: let it resume and see that
  // it was dropped before the socket goes.
  if (JsonRpcPeer* old = peer.release()) {
    old->close();
    old->deleteLater();
  }
}

bool BaseSlamRpc::isOpen() const {
  return peer && !peer->isClosed();
}

QCoro::Task<> BaseSlamRpc::connect() {
  if (isOpen()) co_return;
  // The object may be destroyed while the open is awaited, so `self` is checked before any member
  // is touched.
  QPointer<BaseSlamRpc> self(this);
  post(ConnectionState::connecting);
  auto socket = std::make_unique<QWebSocket>();
  // The scanner is on the local network: a proxy from the environment must not
  // stand in between.
  socket->setProxy(QNetworkProxy::NoProxy);
  socket->setMaxAllowedIncomingMessageSize(quint64(settings.maxMessageBytes));
  socket->setMaxAllowedIncomingFrameSize(quint64(settings.maxFrameBytes));
  peer = std::make_unique<JsonRpcPeer>(std::move(socket));
  const QPointer<JsonRpcPeer> attempt(peer.get());
  // Qt closes the link itself when a message or frame is over the limits.
  QObject::connect(&attempt->socket(), &QWebSocket::aboutToClose, this, [this, attempt] {
    if (attempt && attempt->socket().closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
      QTimer::singleShot(0, this, [this, attempt] { closedOversized(attempt); });
  });
  // An IPv6 address needs brackets to keep its colons apart from the port: "fe80::1" becomes
  // "[fe80::1]".
  const QString written = scannerHost.contains(':') ? '[' + scannerHost + ']' : scannerHost;
  const QUrl url(QStringLiteral("ws://%1:%2/ws").arg(written).arg(scannerPort));
  const bool opened = co_await qCoro(attempt->socket()).open(url, settings.connectTimeout);
  if (!self) co_return;
  // close() or a newer attempt replaced this peer while it was opening.
  if (!attempt || peer.get() != attempt) co_return;
  // The link may have gone down again between opening and this point, so the socket's state is
  // checked as well.
  if (!opened || peer->socket().state() != QAbstractSocket::ConnectedState) {
    failed();
    co_return;
  }
  post(ConnectionState::connected);
  registerNotifications();
}

void BaseSlamRpc::failed() {
  qCWarning(rpcLog).noquote()
      << QStringLiteral("%1:%2 初始化失败").arg(scannerHost).arg(scannerPort);
  peer.reset();
  // While retrying, no disconnected state is posted: listeners stay at connecting until an attempt
  // succeeds.
  if (retry) {
    QTimer::singleShot(settings.retryDelay, this, [this] { detach(connect()); });
  } else {
    post(ConnectionState::disconnected);
  }
}

void BaseSlamRpc::closedOversized(const QPointer<JsonRpcPeer>& closing) {
  // The call was queued, so the link may have been closed or replaced since.
  if (!closing || peer.get() != closing) return;
  qCWarning(rpcLog).noquote() << QStringLiteral(
                                     "%1:%2 sent a message over %3 bytes or a frame over %4 "
                                     "bytes: the link is closed")
                                     .arg(scannerHost)
                                     .arg(scannerPort)
                                     .arg(settings.maxMessageBytes)
                                     .arg(settings.maxFrameBytes);
  dropPeer();
  post(ConnectionState::disconnected);
  // Read after the post, so a slot that calls disconnect() during it prevents this new attempt.
  if (retry) QTimer::singleShot(settings.retryDelay, this, [this] { detach(connect()); });
}

void BaseSlamRpc::disconnect() {
  // Cleared before closing; close() alone leaves `retry` as it is.
  retry = false;
  close();
}

void BaseSlamRpc::close() {
  dropPeer();
  post(ConnectionState::disconnected);
}

void BaseSlamRpc::post(ConnectionState state) {
  emit connectionStateChanged(state);
}

// Handlers belong to the peer, so they are registered anew after each successful open. Each one
// captures its method name by value, to label what it adds.
void BaseSlamRpc::registerNotifications() {
  for (const QString& method : notificationMethods) {
    peer->registerMethod(method, [this, method](const QJsonObject& params) {
      notifications.add({method, params});
    });
  }
}

}  // namespace veyrun
