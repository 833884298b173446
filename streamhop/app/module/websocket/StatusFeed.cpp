#include "app/module/websocket/StatusFeed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebSocketCorsAuthenticator>

#include "tool/logger/Logger.h"

namespace streamhop {
namespace {

// The largest frame or message a feed client may send.
constexpr quint64 maxIncomingBytes = 64 * 1024;
// How long a replaced client has to answer the close.
constexpr std::chrono::milliseconds closeWait{2000};

}  // namespace

ListenAddress parseListenAddress(const QString& address) {
  const qsizetype colon = address.lastIndexOf(':');
  if (colon < 0) return {};
  bool ok = false;
  const uint port = address.mid(colon + 1).toUInt(&ok);
  if (!ok || port > 65535) return {};
  const QString host = address.left(colon);
  ListenAddress parsed;
  parsed.host = host.isEmpty() || host == QLatin1String("0.0.0.0")
                    ? QHostAddress(QHostAddress::AnyIPv4)
                    : QHostAddress(host);
  parsed.port = static_cast<quint16>(port);
  parsed.valid = !parsed.host.isNull();
  return parsed;
}

StatusFeed::StatusFeed(Console& console, std::shared_ptr<const SecretMask> mask)
    : console(console),
      mask(std::move(mask)),
      server(std::make_unique<QWebSocketServer>(QStringLiteral("streamhop"),
                                                QWebSocketServer::NonSecureMode)) {
  thread.setObjectName(QStringLiteral("websocket"));
  server->moveToThread(&thread);
  thread.start();
}

StatusFeed::~StatusFeed() {
  QMetaObject::invokeMethod(
      server.get(),
      [this] {
        if (status) status->abort();
        server->close();
      },
      Qt::BlockingQueuedConnection);
  thread.quit();
  thread.wait();
}

bool StatusFeed::Start(const QString& address) {
  bool listening = false;
  QMetaObject::invokeMethod(
      server.get(),
      [&] {
        const ListenAddress where = parseListenAddress(address);
        if (!where.valid) {
          console.print({QStringLiteral("invalid WebSocket address %1").arg(address)});
          return;
        }
        if (!server->listen(where.host, where.port)) {
          console.print({QStringLiteral("listen tcp %1: %2").arg(address, server->errorString())});
          return;
        }
        listeningPort = server->serverPort();
        access.emplace(where.host, server->serverPort());
        // Emitted during each upgrade on this thread; a refusal answers 403.
        QObject::connect(
            server.get(), &QWebSocketServer::originAuthenticationRequired, server.get(),
            [this](QWebSocketCorsAuthenticator* authenticator) {
              const QByteArray origin = authenticator->origin().toLatin1();
              // Clients that send no origin are not web pages.
              authenticator->setAllowed(origin.isEmpty() || access->isAllowedOrigin(origin));
            });
        QObject::connect(server.get(), &QWebSocketServer::newConnection, server.get(),
                         [this] { accept(); });
        QObject::connect(
            server.get(), &QWebSocketServer::serverError, server.get(),
            [this](QWebSocketProtocol::CloseCode) { console.print({server->errorString()}); });
        console.print({QStringLiteral("WebSocket server is running on ws://localhost") + address});
        listening = true;
      },
      Qt::BlockingQueuedConnection);
  return listening;
}

quint16 StatusFeed::port() const {
  return listeningPort.load();
}

void StatusFeed::accept() {
  while (QWebSocket* socket = server->nextPendingConnection()) {
    socket->setParent(server.get());
    if (socket->requestUrl().path() != QLatin1String("/ws")) {
      socket->close(QWebSocketProtocol::CloseCodeNormal);
      socket->deleteLater();
      continue;
    }
    // The upgrade's Host is only known once it is done: a name rebound to this host
    // is closed before it can take the feed.
    if (!access->isAllowedHost(socket->request().rawHeader("Host"))) {
      socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
      socket->deleteLater();
      continue;
    }
    // Reports are small and the feed only prints what a client says: nothing larger is held.
    socket->setMaxAllowedIncomingFrameSize(maxIncomingBytes);
    socket->setMaxAllowedIncomingMessageSize(maxIncomingBytes);
    // The newest client is the status connection; the one before it gets nothing more.
    if (QWebSocket* old = status; old && old != socket) {
      old->close(QWebSocketProtocol::CloseCodeGoingAway);
      // Its disconnect deletes it; one that never ends its side is cut.
      QTimer::singleShot(closeWait, old, [old] { old->abort(); });
    }
    status = socket;
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [this](const QString& text) {
      console.print({QStringLiteral("receive:") + text});
    });
    QObject::connect(socket, &QWebSocket::disconnected, socket, [this, socket] {
      if (status == socket) status = nullptr;
      socket->deleteLater();
    });
  }
}

void StatusFeed::SendMessage(const QString& level, int code, const QString& text) {
  // A peer's error text may quote the link code back.
  const QJsonObject report{{QStringLiteral("code"), code},
                           {QStringLiteral("level"), level},
                           {QStringLiteral("message"), mask ? mask->apply(text) : text}};
  LogInfo("message:", report);
  const QString encoded = QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact));
  QMetaObject::invokeMethod(
      server.get(), [this, encoded] { send(encoded); }, Qt::QueuedConnection);
}

void StatusFeed::send(const QString& text) {
  if (!status) return;
  if (status->state() != QAbstractSocket::ConnectedState || status->sendTextMessage(text) <= 0)
    LogError("websocket write error", status->errorString());
}

}  // namespace streamhop
