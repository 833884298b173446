/*
 * Builds web mode's JSON replies: Success and Failure fix the status and hand over to body, so a
 * reply carries the same bytes that body returns for the same values.
 */
#include "tool/app/app/response/Response.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace streamhop {

QByteArray Response::body(int status, const QString& message, const QJsonValue& data) {
  // QJsonObject sorts its keys, so the text reads data, error_code, message, status, whatever the
  // order here.
  const QJsonObject reply{{QStringLiteral("status"), status},
                          {QStringLiteral("message"), message},
                          {QStringLiteral("data"), data},
                          {QStringLiteral("error_code"), 0}};
  return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QHttpServerResponse Response::Success(const QString& message, const QJsonValue& data) {
  return QHttpServerResponse("application/json", body(0, message, data));
}

QHttpServerResponse Response::Failure(const QString& message) {
  return QHttpServerResponse("application/json", body(-1, message, QJsonValue::Null));
}

}  // namespace streamhop
