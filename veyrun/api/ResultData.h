#pragma once

#include <optional>

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace veyrun::api {

// The outcome of one cloud request, whatever happened on the way: a service answer (refused
// or not) or a transport failure. A plain record owned by the caller.
struct ResultData {
  // The decoded answer body (the whole envelope object, a list or a text), or for a transport
  // failure the failed answer's HTTP status text; null when there was none.
  QVariant data;
  bool isSuccess = false;
  // 200 for answers that reached the status table; else the HTTP status, 666 without an
  // answer, -2 on a connect or receive time-out, 101 when cancelled.
  int code = 0;
  // The answer's headers; none for transport failures.
  std::optional<QVariantMap> headers;
  std::optional<QString> message;

  // The log form; it holds the whole body, so it goes only into redacted log lines.
  [[nodiscard]] QString toString() const;
};

}  // namespace veyrun::api
