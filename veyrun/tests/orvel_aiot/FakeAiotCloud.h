#pragma once

#include <map>

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>

#include "HttpListener.h"
#include "HttpRequest.h"
#include "ReplyScript.h"
#include "RouteTable.h"

namespace orvel_aiot::test {

// The device cloud's report endpoint on 127.0.0.1: it records every request and answers
// {"status": <answer of the serial number>} (0 when none is set), unless a scripted reply
// stands in for it.
class FakeAiotCloud {
 public:
  static constexpr char savePath[] = "/aiot/api/device/slam/save";

  FakeAiotCloud() {
    routes.add("POST", savePath, [this](const veyrun::emulator::HttpRequest& request) {
      const QString serial =
          QJsonDocument::fromJson(request.body).object().value("serial_no").toString();
      const auto it = statusOf.find(serial);
      return veyrun::emulator::HttpResponse::envelope(
          QJsonObject{{"status", it == statusOf.end() ? 0 : it->second}});
    });
    if (!listener.listen(QHostAddress::LocalHost, 0)) qFatal("fake cloud cannot listen");
  }

  // "127.0.0.1:<port>", as a host setting.
  [[nodiscard]] QString host() const { return "127.0.0.1:" + QString::number(listener.port()); }

  std::map<QString, int> statusOf;
  veyrun::emulator::ReplyScript script;
  std::vector<veyrun::emulator::HttpRequest> requests;

 private:
  veyrun::emulator::RouteTable routes;
  veyrun::emulator::HttpListener listener{veyrun::emulator::HttpServices{
      .routes = &routes,
      .script = &script,
      .record = [this](const veyrun::emulator::HttpRequest& r) { requests.push_back(r); },
      .upgrade = {}}};
};

}  // namespace orvel_aiot::test
