#include "app/module/http/router/v1/Routes.h"

namespace streamhop::v1 {

void RegisterRoutes(QHttpServer& server, ConfigController& config, StreamController& stream) {
  constexpr auto post = QHttpServerRequest::Method::Post;
  server.route("/config/serDeviceSn", post, [&config](const QHttpServerRequest& request) {
    return config.SerDeviceSn(request.body());
  });
  server.route("/config/setRelay", post, [&config](const QHttpServerRequest& request) {
    return config.SetRelay(request.body());
  });
  server.route("/config/getConfig", post, [&config] { return config.GetConfig(); });
  server.route("/stream/connect", post, [&stream] { return stream.Connect(); });
  server.route("/stream/closeConnect", post, [&stream] { return stream.CloseConnect(); });
}

}  // namespace streamhop::v1
