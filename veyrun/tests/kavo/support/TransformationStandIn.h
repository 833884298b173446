#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "HttpListener.h"
#include "ReplyScript.h"
#include "RouteTable.h"

namespace kavo::test {

// The local coordinate-transformation service as tests need it: an HTTP server on 127.0.0.1
// (an ephemeral port) that records each request with the points file as it was on arrival,
// answers from a script, or computes with PROJ from the ".cs" file the request names (from a
// geodetic, plane or earth-centred source to any of the three).
class TransformationStandIn {
 public:
  struct Seen {
    QByteArray target;      // the request target exactly as sent
    QByteArray pointsFile;  // the named points file's bytes when the request came
    std::optional<QString> configFile;
    std::optional<QString> pointsPath;
  };

  TransformationStandIn();
  ~TransformationStandIn();

  [[nodiscard]] quint16 port() const { return listener->port(); }
  [[nodiscard]] const std::vector<Seen>& requests() const { return seen; }
  // The next request's reply (a status and body, a delay, a closed connection, ...).
  void script(veyrun::emulator::ScriptedReply reply);
  // Without a scripted reply: compute (the default) or answer 404.
  void setComputing(bool on) { computing = on; }
  void stop() { listener->close(); }

  // What the stand-in computes for a geodetic point of a ".cs" text: {n, e, u} or {x, y, z}.
  [[nodiscard]] static std::optional<std::array<double, 3>> compute(const QString& csText,
                                                                    double latitude,
                                                                    double longitude, double height,
                                                                    int target);

 private:
  veyrun::emulator::HttpResponse answer(const veyrun::emulator::HttpRequest& request) const;

  veyrun::emulator::RouteTable routes;
  veyrun::emulator::ReplyScript replies;
  std::unique_ptr<veyrun::emulator::HttpListener> listener;
  std::vector<Seen> seen;
  bool computing = true;
};

}  // namespace kavo::test
