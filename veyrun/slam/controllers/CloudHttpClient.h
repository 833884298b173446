#pragma once

#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

namespace veyrun {

// What the cloud answered to one request.
struct CloudReply {
  bool isSuccess = false;
  // The cloud's or the transport's failure text; never holds request fields.
  QString message;
};

// The cloud HTTP client on one base address. Transport failures come back as a reply without
// success, never as an exception. UI thread only.
class CloudHttpClient {
 public:
  virtual ~CloudHttpClient() = default;

  // path: relative to the client's base address; params: the request body.
  [[nodiscard]] virtual QCoro::Task<CloudReply> post(QString path, QVariantMap params) = 0;

 protected:
  CloudHttpClient() = default;
  CloudHttpClient(const CloudHttpClient&) = default;
  CloudHttpClient& operator=(const CloudHttpClient&) = default;
};

}  // namespace veyrun
