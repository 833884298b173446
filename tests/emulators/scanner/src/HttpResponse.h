#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QJsonObject>

namespace veyrun::emulator {

// One answer, written as bytes by `headBytes` and `body`.
struct HttpResponse {
  int status = 200;
  QByteArray reason;  // the standard phrase of the status when empty
  std::vector<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;

  // The scanner's envelope {"status", "message", "data"} with HTTP 200.
  [[nodiscard]] static HttpResponse envelope(const QJsonObject& object);
  [[nodiscard]] static HttpResponse withStatus(int status, QByteArray body = {});

  // Status line and headers up to the blank line; Content-Length is written
  // unless the status forbids a body.
  [[nodiscard]] QByteArray headBytes() const;
  [[nodiscard]] QByteArray toBytes() const {
    return headBytes() + (hasBody() ? body : QByteArray());
  }
  [[nodiscard]] bool hasBody() const { return status != 204 && status != 304; }
};

[[nodiscard]] QByteArray reasonPhrase(int status);

}  // namespace veyrun::emulator
