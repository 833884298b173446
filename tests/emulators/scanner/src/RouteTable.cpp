/*
 * Finds the handler for an exact pair of method and path; adding the same pair again replaces its
 * handler.
 */
#include "RouteTable.h"

namespace veyrun::emulator {

void RouteTable::add(const QByteArray& method, const QString& path, Handler handler) {
  routes[{method, path}] = std::move(handler);
}

bool RouteTable::knows(const QString& path) const {
  for (const auto& [key, handler] : routes) {
    if (key.second == path) return true;
  }
  return false;
}

HttpResponse RouteTable::handle(const HttpRequest& request) const {
  const auto found = routes.find({request.method, request.path()});
  if (found != routes.end()) return found->second(request);
  // A path registered only for GET answers a POST with 405.
  return HttpResponse::withStatus(knows(request.path()) ? 405 : 404, "no such route");
}

}  // namespace veyrun::emulator
