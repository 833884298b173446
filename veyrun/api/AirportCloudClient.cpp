/*
 * Adapts the scanner layer's cloud interface to HttpManager: each call sets the current
 * device-cloud address, awaits one request and turns its ResultData into a CloudReply.
 */
#include "api/AirportCloudClient.h"

#include "api/HttpManager.h"

namespace veyrun::api {
namespace {

// A missing message becomes an empty string, so the reply's reader has no absent case to handle.
CloudReply replyOf(const ResultData& result) {
  return {.isSuccess = result.isSuccess,
          .message = result.message.value_or(QString()),
          .code = result.code,
          .data = result.data};
}

}  // namespace

AirportCloudClient::AirportCloudClient(HttpManager& http, std::function<QString()> airportUrl,
                                       FailureToasts toasts)
    : http(http), airportUrl(std::move(airportUrl)), showErrMsg(toasts == FailureToasts::shown) {}

QCoro::Task<CloudReply> AirportCloudClient::post(QString path, QVariantMap params) {
  // Set before each request is made, since the address may have changed since the last one and
  // other code uses the same manager.
  http.useBase(airportUrl());
  // Built into names first: GCC 12 destroys temporaries of an awaited expression twice.
  CloudPostOptions options{.params = std::move(params), .showErrMsg = showErrMsg};
  auto request = http.post(std::move(path), std::move(options));
  const ResultData result = co_await std::move(request);
  co_return replyOf(result);
}

QCoro::Task<CloudReply> AirportCloudClient::get(QString path, QVariantMap query) {
  http.useBase(airportUrl());
  CloudGetOptions options{.params = std::move(query), .showErrMsg = showErrMsg};
  auto request = http.get(std::move(path), std::move(options));
  const ResultData result = co_await std::move(request);
  co_return replyOf(result);
}

}  // namespace veyrun::api
