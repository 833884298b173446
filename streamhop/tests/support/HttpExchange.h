#pragma once

#include <chrono>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace streamhop::test {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One HTTP reply as it came off the wire.
struct HttpReply {
  int status = 0;
  QByteArray head;  // status line and header lines
  QByteArray body;
};

// A raw HTTP/1.1 client over one TCP connection, so a test chooses every header line
// (Host and Origin too) and the source address. Addresses are IPv4 literals inside the
// test's own host or network namespace.
class HttpExchange {
 public:
  // Connects to to:port, bound to from when given; nothing when the connection is refused.
  [[nodiscard]] static std::optional<HttpExchange> connect(const char* to, quint16 port,
                                                           const char* from = nullptr);
  HttpExchange(HttpExchange&& other) noexcept;
  HttpExchange& operator=(HttpExchange&&) = delete;
  ~HttpExchange();

  // Sends "METHOD target HTTP/1.1", the header lines as given and the body (with its
  // Content-Length when there is one).
  [[nodiscard]] bool send(const QByteArray& method, const QByteArray& target,
                          const HeaderList& headers, const QByteArray& body = {});
  // Reads the status line, the headers and a body of Content-Length bytes.
  [[nodiscard]] std::optional<HttpReply> readReply(std::chrono::milliseconds limit);
  // True once the server closed the connection within limit; counts the bytes after the
  // reply that arrived meanwhile.
  [[nodiscard]] bool waitClosed(std::chrono::milliseconds limit, qsizetype* bytesAfter = nullptr);

 private:
  explicit HttpExchange(int fd) : fd(fd) {}
  // Appends what arrives within limit; false on close, error or time-out.
  bool readMore(std::chrono::steady_clock::time_point deadline);

  int fd = -1;
  QByteArray pending;
};

// The headers of a request from this host's own client: Host and a JSON body type.
[[nodiscard]] HeaderList localJsonHeaders(const QByteArray& host);

}  // namespace streamhop::test
