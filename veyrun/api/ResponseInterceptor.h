#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "api/CloudRequest.h"
#include "api/ResultData.h"
#include "slam/service/HttpFailure.h"

namespace veyrun::api {

// An answer as the transport received it.
struct CloudResponse {
  int status = 0;
  QString reasonPhrase;
  QVariantMap headers;
  QByteArray body;
};

// Adds the token header, turns answers into results by the services' status table and tells
// the user about failures: toasts, and the end of the login on status 999. UI thread only.
class ResponseInterceptors {
 public:
  // deps must outlive the interceptors.
  explicit ResponseInterceptors(const CloudDeps& deps);

  // Where status 999 sends the app; with none set, nothing is pushed.
  void setRoutePusher(std::function<void(const QString& route)> pusher);

  void onRequest(CloudRequest& request) const;
  // Only for HTTP statuses 200 to 299.
  [[nodiscard]] ResultData onResponse(const CloudResponse& response,
                                      const CloudRequest& request) const;
  void onError(const HttpFailure& failure, const CloudRequest& request) const;
  [[nodiscard]] ResultData handleError(const CloudResponse& response, const QVariant& body,
                                       const CloudRequest& request,
                                       std::optional<QString> message) const;

  // A JSON object or list as variants, any other non-empty body as text, null when empty.
  [[nodiscard]] static QVariant decodeBody(const QByteArray& body);

 private:
  [[nodiscard]] std::optional<QString> tokenFor(const CloudRequest& request) const;
  [[nodiscard]] bool mayToast(const CloudRequest& request) const;
  void endLogin() const;

  const CloudDeps& deps;
  std::function<void(const QString&)> pushRoute;
};

}  // namespace veyrun::api
