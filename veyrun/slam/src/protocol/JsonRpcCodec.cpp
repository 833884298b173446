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
  const QJsonObject message = doc.object();
  const QJsonValue method = message.value(QStringLiteral("method"));
  const QJsonValue idValue = message.value(QStringLiteral("id"));
  std::optional<QJsonValue> id;
  if (!idValue.isUndefined()) id = isValidId(idValue) ? idValue : QJsonValue(QJsonValue::Null);
  if (method.isUndefined() &&
      (message.contains(QStringLiteral("result")) || message.contains(QStringLiteral("error")))) {
    return JsonRpcIgnored{};
  }
  if (message.value(QStringLiteral("jsonrpc")) != QStringLiteral("2.0") || !method.isString() ||
      (id && !isValidId(idValue))) {
    return JsonRpcRefusal{JsonRpcErrorCode::invalidRequest, QStringLiteral("Invalid request"), id};
  }
  return JsonRpcCall{method.toString(), message.value(QStringLiteral("params")), id};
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
