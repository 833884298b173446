#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

namespace veyrun::emulator {

// One request exactly as it came over the wire.
struct HttpRequest {
  QByteArray method;
  QByteArray target;  // raw, query and all
  QByteArray version;
  std::vector<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;

  // The target's path, percent-decoded.
  [[nodiscard]] QString path() const;
  // The raw query text after "?", empty when there is none.
  [[nodiscard]] QByteArray rawQuery() const;
  // A query value decoded the way an HTTP server does: "+" is a blank, then %XX.
  [[nodiscard]] std::optional<QString> queryValue(const QString& key) const;
  // The first header of that name, ignoring case.
  [[nodiscard]] std::optional<QByteArray> header(const QByteArray& name) const;
  [[nodiscard]] bool isWebSocketUpgrade() const;
};

}  // namespace veyrun::emulator
