/*
 * Maps scanner answers and HTTP failures to a ResultData. onResponse reads the JSON envelope of a
 * 200 or 201 answer and lets its "status" decide between success and error; onError logs and
 * leaves the mapping to resultError. Apart from an unexpected 2xx status, which is kept as the
 * code, failures end with code 1, so callers tell them apart by message and httpStatus.
 */
#include "slam/service/ResponseInterceptor.h"

#include <cmath>
#include <limits>
#include <optional>

#include <QJsonDocument>
#include <QJsonObject>

#include "utils/Result.h"
#include "utils/WholeNumber.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

const QString tag = QStringLiteral("ResponseInterceptor");

enum class EnvelopeError { notWhole, notText };

// Qt's reader gives whole-valued numbers such as 2.0 or 1e3 as doubles too.
Result<std::optional<int>, EnvelopeError> envelopeStatus(const QJsonValue& value) {
  // Absent and null are no error here, but the empty value later equals neither 0 nor 2, so an
  // envelope without a status still gives a failed result.
  if (value.isUndefined() || value.isNull()) return std::optional<int>();
  // Only JSON numbers are converted: the text "0" is refused, as is 2.5.
  const auto whole = value.isDouble() ? wholeNumber<int>(value.toDouble()) : std::nullopt;
  if (!whole) {
    return failure(EnvelopeError::notWhole, QStringLiteral("\"status\" is not a whole number"));
  }
  return std::optional<int>(*whole);
}

Result<std::optional<QString>, EnvelopeError> envelopeMessage(const QJsonValue& value) {
  if (value.isUndefined() || value.isNull()) return std::optional<QString>();
  if (!value.isString()) {
    return failure(EnvelopeError::notText, QStringLiteral("\"message\" is not a text"));
  }
  return std::optional<QString>(value.toString());
}

// More lenient than envelopeMessage: a value of another type counts as absent, which suits error
// paths that just want the best message available.
std::optional<QString> textMember(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

QString reasonOf(const HttpFailure& failure) {
  // A 503 without a reason phrase gives "HTTP 503".
  if (!failure.reasonPhrase.isEmpty()) return failure.reasonPhrase;
  return QStringLiteral("HTTP %1").arg(failure.status.value_or(0));
}

}  // namespace

ResultData ResponseInterceptor::onResponse(int status, const QString& reasonPhrase,
                                           const QByteArray& body, const QString& path) {
  // A 204, for example, gives code 204 with the reason phrase, and its body is not read.
  if (status != 200 && status != 201) {
    return ResultData::error({RpcCode{status}, reasonPhrase});
  }
  const QJsonDocument doc = QJsonDocument::fromJson(body);
  // An empty body, broken JSON and a top-level array all end here, with code 1 and no message.
  if (!doc.isObject()) return ResultData::error(RpcState::error(std::nullopt));
  const QJsonObject envelope = doc.object();
  const auto code = envelopeStatus(envelope.value(QStringLiteral("status")));
  const auto message = envelopeMessage(envelope.value(QStringLiteral("message")));
  if (!code || !message) {
    const QString why = !code ? code.error().detail : message.error().detail;
    LogUtils::e(tag, QStringLiteral("onResponse"),
                QStringLiteral("ResponseError====") + why + QStringLiteral("****") + path);
    // A text message survives a malformed "status"; if "message" itself is malformed, the result
    // has none.
    return ResultData::error(RpcState::error(textMember(envelope, QStringLiteral("message"))));
  }
  // Both values give a result with code 0, so callers cannot see which one came.
  if (*code == 0 || *code == 2) {
    const QJsonValue data = envelope.value(QStringLiteral("data"));
    // A missing "data" gives no value, while an explicit null gives a present JSON null.
    return ResultData::success(data.isUndefined() ? std::nullopt : std::optional(data));
  }
  return ResultData::error(RpcState::error(*message));
}

ResultData ResponseInterceptor::onError(const HttpFailure& failure) {
  if (failure.kind != HttpErrorKind::cancel) {
    LogUtils::e(tag, QStringLiteral("onError"),
                httpErrorKindName(failure.kind) + ':' + failure.message);
  }
  return resultError(failure);
}

ResultData resultError(const HttpFailure& failure) {
  if (!failure.hasResponse()) return ResultData::error(RpcState::error(failure.message));
  const QJsonDocument doc = QJsonDocument::fromJson(failure.body);
  std::optional<QString> message;
  if (doc.isObject()) message = textMember(doc.object(), QStringLiteral("message"));
  // httpStatus is set only on this path, after an answer; PellarApi::getRemainPhotoCount relies on
  // it to recognise a 404.
  ResultData result = ResultData::error(RpcState::error(message.value_or(reasonOf(failure))));
  result.httpStatus = failure.status;
  return result;
}

}  // namespace veyrun
