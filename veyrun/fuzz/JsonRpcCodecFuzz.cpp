// The JSON-RPC codec on any text message of a scanner, followed by the answers the peer would
// send: a call, a refusal or nothing, and every answer a JSON-RPC 2.0 error or result object
// that carries the message's id.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "FuzzCheck.h"
#include "slam/src/protocol/JsonRpcCodec.h"

namespace {

using veyrun::fuzz::check;

void checkAnswer(const QByteArray& answer, const QJsonValue& id, bool isError) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(answer, &error);
  check(error.error == QJsonParseError::NoError && doc.isObject());
  const QJsonObject object = doc.object();
  check(object.value(QStringLiteral("jsonrpc")) == QStringLiteral("2.0"));
  check(object.value(QStringLiteral("id")) == id);
  check(object.contains(isError ? QLatin1String("error") : QLatin1String("result")));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::JsonRpcCodec;
  // The socket hands the peer a text message, which it gives the codec as UTF-8.
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const veyrun::JsonRpcIncoming incoming = JsonRpcCodec::decode(text.toUtf8());
  if (const auto* refusal = std::get_if<veyrun::JsonRpcRefusal>(&incoming)) {
    if (refusal->id) {
      checkAnswer(JsonRpcCodec::errorResponse(refusal->code, refusal->message, *refusal->id),
                  *refusal->id, true);
    }
  } else if (const auto* call = std::get_if<veyrun::JsonRpcCall>(&incoming)) {
    if (call->id) {
      check(call->id->isString() || call->id->isDouble() || call->id->isNull());
      checkAnswer(JsonRpcCodec::errorResponse(
                      veyrun::JsonRpcErrorCode::methodNotFound,
                      QStringLiteral("Unknown method \"%1\"").arg(call->method), *call->id),
                  *call->id, true);
      checkAnswer(JsonRpcCodec::nullResult(*call->id), *call->id, false);
    }
  }
  return 0;
}
