#pragma once

#include <functional>
#include <map>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QString>

#include "HttpRequest.h"
#include "HttpResponse.h"

namespace veyrun::emulator {

// Method and path to handler. Services add their routes (the scanner API,
// later the file service's WebDAV methods).
class RouteTable {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  void add(const QByteArray& method, const QString& path, Handler handler);
  [[nodiscard]] bool knows(const QString& path) const;
  // 404 for an unknown path, 405 for a known path with another method.
  [[nodiscard]] HttpResponse handle(const HttpRequest& request) const;

 private:
  std::map<std::pair<QByteArray, QString>, Handler> routes;
};

}  // namespace veyrun::emulator
