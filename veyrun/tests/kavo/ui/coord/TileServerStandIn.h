#pragma once

#include <memory>
#include <vector>

#include <QBuffer>
#include <QImage>

#include "HttpListener.h"
#include "ReplyScript.h"
#include "RouteTable.h"

namespace kavo::test {

// The tile service as the map tests need it, on 127.0.0.1 (an ephemeral port): small PNG and
// JPG tiles for the addresses it is told to serve, 404 for the others, and a record of every
// path with its User-Agent.
class TileServerStandIn {
 public:
  struct Seen {
    QString path;
    QByteArray userAgent;
  };

  TileServerStandIn() {
    veyrun::emulator::HttpServices services;
    services.routes = &routes;
    services.script = &replies;
    services.record = [this](const veyrun::emulator::HttpRequest& request) {
      seen.push_back({request.path(), request.header("User-Agent").value_or(QByteArray())});
    };
    listener = std::make_unique<veyrun::emulator::HttpListener>(services);
    if (!listener->listen(QHostAddress::LocalHost, 0)) qFatal("the tile stand-in cannot listen");
  }

  [[nodiscard]] QString base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(listener->port());
  }
  [[nodiscard]] const std::vector<Seen>& requests() const { return seen; }
  // Serves the path with a tile of the format its name ends in.
  void serve(const QString& path) {
    const bool jpg = path.endsWith(QLatin1String(".jpg"));
    const QByteArray bytes = jpg ? tile("JPG", QColor(40, 90, 40)) : tile("PNG", Qt::transparent);
    routes.add("GET", path, [bytes, jpg](const veyrun::emulator::HttpRequest&) {
      auto response = veyrun::emulator::HttpResponse::withStatus(200, bytes);
      response.headers.emplace_back("Content-Type", jpg ? "image/jpeg" : "image/png");
      return response;
    });
  }

 private:
  static QByteArray tile(const char* format, const QColor& color) {
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
  }

  veyrun::emulator::RouteTable routes;
  veyrun::emulator::ReplyScript replies;
  std::unique_ptr<veyrun::emulator::HttpListener> listener;
  std::vector<Seen> seen;
};

}  // namespace kavo::test
