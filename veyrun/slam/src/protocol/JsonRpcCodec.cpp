/*
 * Sorts each incoming text into a call, a refusal or something to ignore, and builds the compact
 * JSON replies. Decoding checks in a fixed order: parse, batch, id, answers, then the call's own
 * members. The code holds no state, so a reply depends on its arguments alone.
 */
#include "slam/src/protocol/JsonRpcCodec.h"

#include <QJsonDocument>

namespace veyrun {
namespace {

bool isValidId(const QJsonValue& id) {
  return id.isString() || id.isDouble() || id.isNull();
}

QByteArray compact(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace

JsonRpcIncoming JsonRpcCodec::decode(const QByteArray& text) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError) {
    return JsonRpcRefusal{JsonRpcErrorCode::parseError, QStringLiteral("Parse error"),
                          QJsonValue(QJsonValue::Null)};
  }
  if (doc.isArray()) {
    return JsonRpcRefusal{JsonRpcErrorCode::invalidRequest,
                          QStringLiteral("Invalid request: batches are not served"),
                          QJsonValue(QJsonValue::Null)};
  }
  // Members looked up by Latin-1 names, which compare with the parsed keys without a
  // conversion: a scanner sends these several times a second.
  const QJsonObject message = doc.object();
  const QJsonValue method = message.value(QLatin1StringView("method"));
  const QJsonValue idValue = message.value(QLatin1StringView("id"));
  std::optional<QJsonValue> id;
  // A missing id leaves the optional empty, which marks a notification. An id of a wrong type,
  // such as true or an object, becomes null, so that its refusal still gets an answer.
  if (!idValue.isUndefined()) id = isValidId(idValue) ? idValue : QJsonValue(QJsonValue::Null);
  // Tested before the version and method checks: an answer has no method, so those would refuse it
  // and send an error back for it.
  if (method.isUndefined() && (message.contains(QLatin1StringView("result")) ||
                               message.contains(QLatin1StringView("error")))) {
    return JsonRpcIgnored{};
  }
  const QJsonValue version = message.value(QLatin1StringView("jsonrpc"));
  if (!version.isString() || version.toString() != QLatin1StringView("2.0") || !method.isString() ||
      (id && !isValidId(idValue))) {
    // Without an id this refusal carries none: "{}" ends here and stays unanswered.
    return JsonRpcRefusal{JsonRpcErrorCode::invalidRequest, QStringLiteral("Invalid request"), id};
  }
  return JsonRpcCall{method.toString(), message.value(QLatin1StringView("params")), id};
}

QByteArray JsonRpcCodec::errorResponse(JsonRpcErrorCode code, const QString& message,
                                       const QJsonValue& id) {
  return compact({{"jsonrpc", "2.0"},
                  {"error", QJsonObject{{"code", static_cast<int>(code)}, {"message", message}}},
                  {"id", id}});
}

QByteArray JsonRpcCodec::nullResult(const QJsonValue& id) {
  return compact({{"jsonrpc", "2.0"}, {"result", QJsonValue::Null}, {"id", id}});
}

}  // namespace veyrun
