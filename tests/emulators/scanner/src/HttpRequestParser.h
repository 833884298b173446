#pragma once

#include <variant>

#include <QByteArray>

#include "HttpRequest.h"

namespace veyrun::emulator {

// Reads one HTTP/1.1 request from the front of a byte buffer. Bodies come
// with Content-Length only; the scanner's clients send no chunked requests.
class HttpRequestParser {
 public:
  struct Incomplete {};
  struct Malformed {
    QByteArray why;
  };
  struct Parsed {
    HttpRequest request;
    qsizetype consumed = 0;
  };
  using Outcome = std::variant<Incomplete, Malformed, Parsed>;

  [[nodiscard]] static Outcome parse(const QByteArray& buffer);
};

}  // namespace veyrun::emulator
