#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

namespace veyrun {

// What the cloud answered to one request.
struct CloudReply {
  bool isSuccess = false;
  // The cloud's or the transport's failure text; never holds request fields.
  QString message;
  // 200 for every service answer; the HTTP status, or the transport's own code, otherwise.
  int code = 0;
  // The whole decoded answer body (with its "status", "message" and "data"), or null.
  QVariant data;
};

// The cloud HTTP client on one base address. Transport failures come back as a reply without
// success, never as an exception. UI thread only.
class CloudHttpClient {
 public:
  virtual ~CloudHttpClient() = default;

  // path: relative to the client's base address; params: the request body.
  [[nodiscard]] virtual QCoro::Task<CloudReply> post(QString path, QVariantMap params) = 0;
  // path: relative to the client's base address; query: the query parameters.
  [[nodiscard]] virtual QCoro::Task<CloudReply> get(QString path, QVariantMap query) = 0;

 protected:
  CloudHttpClient() = default;
  CloudHttpClient(const CloudHttpClient&) = default;
  CloudHttpClient& operator=(const CloudHttpClient&) = default;
};

}  // namespace veyrun
