#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace veyrun {

// What went wrong on the HTTP layer.
enum class HttpErrorKind {
  connectionTimeout,  // no connection within the connect time-out
  receiveTimeout,     // connected, then silent for longer than the inactivity time-out
  badResponse,        // an answer with a status outside 200 to 299
  cancel,             // cancelled through the request's cancel token
  connectionError,    // refused, reset, closed early, unreachable
  unknown,
};

// The kind's name as the log writes it.
[[nodiscard]] QString httpErrorKindName(HttpErrorKind kind);

// A failure of the HTTP layer. `message` never holds the request's query: it
// may carry credentials.
struct HttpFailure {
  HttpErrorKind kind = HttpErrorKind::unknown;
  QString message;
  // The answer's status, reason phrase and body, when there was an answer.
  std::optional<int> status;
  QString reasonPhrase;
  QByteArray body;

  [[nodiscard]] bool hasResponse() const { return status.has_value(); }
};

}  // namespace veyrun
