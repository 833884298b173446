#pragma once

#include <QHttpServerResponse>
#include <QJsonValue>
#include <QString>

namespace streamhop {

// Web mode's reply body {"status": 0 or -1, "message", "data", "error_code": 0}, always
// with HTTP status 200.
class Response {
 public:
  [[nodiscard]] static QHttpServerResponse Success(const QString& message,
                                                   const QJsonValue& data = QJsonValue::Null);
  [[nodiscard]] static QHttpServerResponse Failure(const QString& message);
  // The body alone, as the reply carries it.
  [[nodiscard]] static QByteArray body(int status, const QString& message, const QJsonValue& data);
};

}  // namespace streamhop
