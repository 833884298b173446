#pragma once

#include <optional>
#include <variant>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace veyrun {

// The JSON-RPC 2.0 error codes this peer answers with.
enum class JsonRpcErrorCode {
  parseError = -32700,
  invalidRequest = -32600,
  methodNotFound = -32601,
  invalidParams = -32602,
};

// A call that reached us: a notification when it has no id.
struct JsonRpcCall {
  QString method;
  QJsonValue params;  // undefined when the member was missing
  std::optional<QJsonValue> id;
};

// A message that is not a call we can take; `id` is present when it deserves an answer.
struct JsonRpcRefusal {
  JsonRpcErrorCode code;
  QString message;
  std::optional<QJsonValue> id;
};

// An answer to one of our calls, or anything else that needs no reply.
struct JsonRpcIgnored {};

using JsonRpcIncoming = std::variant<JsonRpcCall, JsonRpcRefusal, JsonRpcIgnored>;

// Reads and writes JSON-RPC 2.0 text messages; knows nothing of sockets.
class JsonRpcCodec {
 public:
  // Parse errors, batches and malformed calls become refusals; a refusal
  // carries an id only when the sender can match our answer (a malformed text
  // or a batch gets the null id, as JSON-RPC 2.0 asks).
  [[nodiscard]] static JsonRpcIncoming decode(const QByteArray& text);
  [[nodiscard]] static QByteArray errorResponse(JsonRpcErrorCode code, const QString& message,
                                                const QJsonValue& id);
  // The answer "no result" to a call with an id.
  [[nodiscard]] static QByteArray nullResult(const QJsonValue& id);
};

}  // namespace veyrun
