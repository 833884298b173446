#include "ui/my/feedback/FeedbackAnswer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

#include "utils/WholeNumber.h"

namespace veyrun {
namespace {

// A number as the answer has it, never cut to an integer: "Exception: 0" for a status of 0.5
// would tell the user the opposite of what the service said.
QString statusText(const QJsonValue& status) {
  if (!status.isDouble()) return status.toVariant().toString();
  const double number = status.toDouble();
  if (const auto whole = wholeNumber<qint64>(number)) return QString::number(*whole);
  return QString::number(number, 'g', 17);
}

}  // namespace

Result<void, FeedbackRefusal> readFeedbackAnswer(const QByteArray& body) {
  QJsonParseError parseError{};
  const QJsonDocument answer = QJsonDocument::fromJson(body, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    return failure(FeedbackRefusal::notJson, parseError.errorString());
  }
  if (!answer.isObject()) {
    return failure(FeedbackRefusal::notJson, QStringLiteral("not a JSON object"));
  }
  const QJsonValue status = answer.object().value(QStringLiteral("status"));
  if (!status.isDouble() || status.toDouble() != 0.0) {
    return failure(FeedbackRefusal::refused, statusText(status));
  }
  return {};
}

}  // namespace veyrun
