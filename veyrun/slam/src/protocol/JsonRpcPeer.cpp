/*
 * Feeds each text message of the socket through the codec and runs the handler registered under
 * the call's method. A refused message or call is answered with an error only if there is an id to
 * answer to. The method is looked up before the parameters are checked, so an unknown method with
 * bad parameters reports the unknown method.
 */
#include "slam/src/protocol/JsonRpcPeer.h"

#include "slam/src/protocol/JsonRpcCodec.h"

namespace veyrun {

JsonRpcPeer::JsonRpcPeer(std::unique_ptr<QWebSocket> socket, QObject* parent)
    : QObject(parent), webSocket(std::move(socket)) {
  connect(webSocket.get(), &QWebSocket::textMessageReceived, this, &JsonRpcPeer::onText);
}

JsonRpcPeer::~JsonRpcPeer() {
  // Cut first, so that nothing the abort sets off reaches this object during its destruction.
  webSocket->disconnect(this);
  webSocket->abort();
}

void JsonRpcPeer::registerMethod(const QString& method, Handler handler) {
  // Registering a method again replaces its handler.
  handlers[method] = std::make_shared<const Handler>(std::move(handler));
}

bool JsonRpcPeer::isClosed() const {
  const auto state = webSocket->state();
  // A socket still connecting counts as not closed; one that is closing already counts as closed.
  return state == QAbstractSocket::UnconnectedState || state == QAbstractSocket::ClosingState;
}

void JsonRpcPeer::close() {
  if (webSocket->state() == QAbstractSocket::ConnectedState) {
    webSocket->close();
  } else {
    // Before the connection stands there is no peer to take a closing handshake, so the attempt is
    // dropped.
    webSocket->abort();
  }
}

void JsonRpcPeer::onText(const QString& text) {
  const JsonRpcIncoming incoming = JsonRpcCodec::decode(text.toUtf8());
  if (const auto* refusal = std::get_if<JsonRpcRefusal>(&incoming)) {
    if (refusal->id) {
      webSocket->sendTextMessage(QString::fromUtf8(
          JsonRpcCodec::errorResponse(refusal->code, refusal->message, *refusal->id)));
    }
    return;
  }
  const auto* call = std::get_if<JsonRpcCall>(&incoming);
  if (!call) return;
  const auto answerError = [&](JsonRpcErrorCode code, const QString& message) {
    if (call->id) {
      webSocket->sendTextMessage(
          QString::fromUtf8(JsonRpcCodec::errorResponse(code, message, *call->id)));
    }
  };
  const auto handler = handlers.find(call->method);
  if (handler == handlers.end()) {
    answerError(JsonRpcErrorCode::methodNotFound,
                QStringLiteral("Unknown method \"%1\"").arg(call->method));
    return;
  }
  // Missing parameters are undefined, not an empty object, so a call without them is refused like
  // one with an array.
  if (!call->params.isObject()) {
    answerError(JsonRpcErrorCode::invalidParams, QStringLiteral("Parameters must be an object"));
    return;
  }
  // Hold the handler: it may close the link and with it this peer's table.
  const std::shared_ptr<const Handler> run = handler->second;
  const std::optional<QJsonValue> id = call->id;
  (*run)(call->params.toObject());
  if (id) webSocket->sendTextMessage(QString::fromUtf8(JsonRpcCodec::nullResult(*id)));
}

}  // namespace veyrun
