/*
 * Reads requests from one socket, answers them from the route table and alters the answers as the
 * reply script asks. onReadyRead() parses and records a request, serve() takes the scripted reply
 * for its path, and act() carries it out at once, after a delay or on release. While `busy` is
 * set, further requests stay unread in the socket, which keeps answers in request order. An
 * upgrade request leaves this path: its socket goes to services.upgrade and the connection deletes
 * itself.
 */
#include "HttpConnection.h"

#include <sys/socket.h>

#include <QTimer>

#include "HttpRequestParser.h"

namespace veyrun::emulator {

HttpConnection::HttpConnection(QTcpSocket* socket, HttpServices services, QObject* parent)
    : QObject(parent), socket(socket), services(std::move(services)) {
  connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
  // The connection is the socket's child: both go when the peer leaves.
  connect(socket, &QTcpSocket::disconnected, this, [socket] { socket->deleteLater(); });
  // Bytes that came before the connect above raise no new readyRead, so the first read is queued
  // by hand.
  if (socket->bytesAvailable() > 0) QTimer::singleShot(0, this, &HttpConnection::onReadyRead);
}

void HttpConnection::onReadyRead() {
  while (socket && !busy && socket->bytesAvailable() > 0) {
    // Peek first: an upgrade request must stay unread for the WebSocket server.
    const auto outcome = HttpRequestParser::parse(socket->peek(socket->bytesAvailable()));
    // The partial request stays in the socket's buffer and is parsed again from its start when
    // more arrives.
    if (std::holds_alternative<HttpRequestParser::Incomplete>(outcome)) return;
    if (const auto* bad = std::get_if<HttpRequestParser::Malformed>(&outcome)) {
      write(HttpResponse::withStatus(400, bad->why).toBytes());
      socket->disconnectFromHost();
      return;
    }
    const auto& parsed = std::get<HttpRequestParser::Parsed>(outcome);
    if (parsed.request.isWebSocketUpgrade() && services.upgrade) {
      services.record(parsed.request);
      QTcpSocket* handed = socket;
      // The socket is cut off from this object before it is handed over, so later data or a close
      // no longer runs the slots here.
      handed->disconnect(this);
      socket = nullptr;
      if (!services.upgrade(handed, parsed.request)) {
        handed->read(parsed.consumed);
        handed->write(HttpResponse::withStatus(403, "upgrade refused").toBytes());
        handed->disconnectFromHost();
      }
      deleteLater();
      return;
    }
    // Takes out exactly one request; one sent right behind it stays for the next round of the
    // loop.
    socket->read(parsed.consumed);
    services.record(parsed.request);
    serve(parsed.request);
  }
}

void HttpConnection::serve(const HttpRequest& request) {
  const std::optional<ScriptedReply> scripted = services.script->take(request.path());
  if (!scripted) {
    write(services.routes->handle(request).toBytes());
    done();
    return;
  }
  // Only the `answer` action clears this again. After a stall, a close or silence the connection
  // serves no further request.
  busy = true;
  if (scripted->delay.count() > 0) {
    // With `this` as context the timer does nothing once the connection is gone. Reply and request
    // are copied because the caller's objects end before it fires.
    QTimer::singleShot(scripted->delay, this,
                       [this, reply = *scripted, request] { act(reply, request); });
  } else {
    act(*scripted, request);
  }
}

void HttpConnection::act(const ScriptedReply& reply, const HttpRequest& request) {
  if (!socket) return;
  HttpResponse response = services.routes->handle(request);
  // The overrides build on the route's own response in this order: a status keeps its body, an
  // envelope replaces body and headers, and a raw body replaces whichever body is there by then.
  if (reply.httpStatus) {
    response = HttpResponse::withStatus(*reply.httpStatus, response.body);
  }
  if (reply.envelope) {
    response.body = HttpResponse::envelope(*reply.envelope).body;
    response.headers = {{"Content-Type", "application/json"}};
  }
  if (reply.rawBody) response.body = *reply.rawBody;
  switch (reply.action) {
    case ScriptedReply::Action::answer:
      write(response.toBytes());
      busy = false;
      done();
      return;
    case ScriptedReply::Action::stallAfterHeaders:
      write(response.headBytes());
      return;
    case ScriptedReply::Action::closeMidBody:
      // Half of a body under 2 bytes would be nothing, so 64 blanks take its place and 32 of them
      // are sent.
      if (response.body.size() < 2) response.body = QByteArray(64, ' ');
      write(response.headBytes() + response.body.left(response.body.size() / 2));
      socket->disconnectFromHost();
      return;
    case ScriptedReply::Action::closeWithoutAnswer:
      socket->disconnectFromHost();
      return;
    case ScriptedReply::Action::reset:
      reset();
      return;
    case ScriptedReply::Action::silent:
      return;
    case ScriptedReply::Action::held: {
      // The copy's action becomes `answer`, or the release would hold it again. The QPointer
      // covers a connection that is deleted while its reply is held.
      ScriptedReply answer = reply;
      answer.action = ScriptedReply::Action::answer;
      services.script->hold([self = QPointer<HttpConnection>(this), answer, request] {
        if (self) self->act(answer, request);
      });
      return;
    }
  }
}

void HttpConnection::write(const QByteArray& bytes) {
  if (socket) socket->write(bytes);
}

void HttpConnection::reset() {
  // A zero linger time makes the close a reset instead of an orderly end.
  const linger noLinger{1, 0};
  ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger,
               sizeof(noLinger));
  socket->abort();
}

void HttpConnection::done() {
  // The readyRead for requests that arrived while busy has already passed without effect, so
  // reading is started again from the event loop.
  if (socket && socket->bytesAvailable() > 0) {
    QTimer::singleShot(0, this, &HttpConnection::onReadyRead);
  }
}

}  // namespace veyrun::emulator
