#pragma once

#include <functional>

#include "slam/controllers/CloudHttpClient.h"

namespace veyrun::api {

class HttpManager;

// The scanner control layer's cloud client: requests through `HttpManager` on the
// device-cloud base address, read when each request is made.
class AirportCloudClient final : public CloudHttpClient {
 public:
  // http must outlive the adapter.
  AirportCloudClient(HttpManager& http, std::function<QString()> airportUrl);

  QCoro::Task<CloudReply> post(QString path, QVariantMap params) override;
  QCoro::Task<CloudReply> get(QString path, QVariantMap query) override;

 private:
  HttpManager& http;
  std::function<QString()> airportUrl;
};

}  // namespace veyrun::api
