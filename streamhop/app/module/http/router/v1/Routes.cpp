/*
 * Binds five POST paths to the two controllers, with the same access check in front of each. A
 * handler first runs the check on the request's headers and calls its controller only when that
 * yields no refusal. The config handlers and the close answer directly, while the connect answers
 * through a future, so that a slow link does not hold up the server's thread.
 */
#include "app/module/http/router/v1/Routes.h"

#include <optional>

namespace streamhop::v1 {
namespace {

std::optional<QHttpServerResponse> refusal(const QHttpServerRequest& request,
                                           const WebAccessPolicy& access) {
  // Forbidden becomes 403 and every other refusal 415, so a new kind of refusal would also be
  // answered with 415 until it is told apart here.
  const auto refused = access.checkRequest(request.headers());
  if (!refused) return std::nullopt;
  return QHttpServerResponse(refused == WebAccessPolicy::Refusal::Forbidden
                                 ? QHttpServerResponse::StatusCode::Forbidden
                                 : QHttpServerResponse::StatusCode::UnsupportedMediaType);
}

}  // namespace

void RegisterRoutes(QHttpServer& server, ConfigController& config, StreamController& stream,
                    const WebAccessPolicy& access) {
  constexpr auto post = QHttpServerRequest::Method::Post;
  // The policy is copied into each handler because the caller's object may be a local one; the
  // controllers are held by reference and must outlive the server.
  server.route("/config/serDeviceSn", post, [&config, access](const QHttpServerRequest& request) {
    if (auto refused = refusal(request, access)) return std::move(*refused);
    return config.SerDeviceSn(request.body());
  });
  server.route("/config/setRelay", post, [&config, access](const QHttpServerRequest& request) {
    if (auto refused = refusal(request, access)) return std::move(*refused);
    return config.SetRelay(request.body());
  });
  server.route("/config/getConfig", post, [&config, access](const QHttpServerRequest& request) {
    if (auto refused = refusal(request, access)) return std::move(*refused);
    return config.GetConfig();
  });
  server.route("/stream/connect", post, [&stream, access](const QHttpServerRequest& request) {
    if (auto refused = refusal(request, access))
      return QtFuture::makeReadyFuture(std::move(*refused));
    return stream.Connect();
  });
  server.route("/stream/closeConnect", post, [&stream, access](const QHttpServerRequest& request) {
    if (auto refused = refusal(request, access)) return std::move(*refused);
    return stream.CloseConnect();
  });
}

}  // namespace streamhop::v1
