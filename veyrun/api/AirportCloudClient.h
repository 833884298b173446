#pragma once

#include <functional>

#include "slam/controllers/CloudHttpClient.h"

namespace veyrun::api {

class HttpManager;

// The scanner control layer's cloud client: requests through `HttpManager` on the
// device-cloud base address, read when each request is made.
class AirportCloudClient final : public CloudHttpClient {
 public:
  // Whether a refused request is toasted; lookups in the background fail silently.
  enum class FailureToasts { shown, silent };

  // http must outlive the adapter.
  AirportCloudClient(HttpManager& http, std::function<QString()> airportUrl,
                     FailureToasts toasts = FailureToasts::shown);

  QCoro::Task<CloudReply> post(QString path, QVariantMap params) override;
  QCoro::Task<CloudReply> get(QString path, QVariantMap query) override;

 private:
  HttpManager& http;
  std::function<QString()> airportUrl;
  bool showErrMsg;
};

}  // namespace veyrun::api
