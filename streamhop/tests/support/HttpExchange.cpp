/*
 * Speaks HTTP/1.1 over a plain blocking socket and adds no header of its own except
 * Content-Length. connect() hands out an exchange that owns the descriptor; send() writes a
 * request, and readReply() cuts one reply off the front of pending, which readMore() fills. Bytes
 * beyond that reply stay in pending, where the next readReply() starts and waitClosed() counts
 * them.
 */
#include "support/HttpExchange.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace streamhop::test {
namespace {

bool fill(const char* address, quint16 port, sockaddr_in& out) {
  out = {};
  out.sin_family = AF_INET;
  out.sin_port = htons(port);
  return ::inet_pton(AF_INET, address, &out.sin_addr) == 1;
}

}  // namespace

std::optional<HttpExchange> HttpExchange::connect(const char* to, quint16 port, const char* from) {
  sockaddr_in target{};
  if (!fill(to, port, target)) return std::nullopt;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  // From here the exchange owns fd, so each early return below closes it through the destructor.
  HttpExchange exchange(fd);
  if (from != nullptr) {
    sockaddr_in source{};
    // Port 0 fixes only the source address and leaves the source port to the kernel.
    if (!fill(from, 0, source) ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0)
      return std::nullopt;
  }
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0)
    return std::nullopt;
  return exchange;
}

// The moved-from exchange keeps -1, which its destructor skips, so the descriptor is closed once.
HttpExchange::HttpExchange(HttpExchange&& other) noexcept
    : fd(std::exchange(other.fd, -1)), pending(std::move(other.pending)) {}

HttpExchange::~HttpExchange() {
  if (fd >= 0) ::close(fd);
}

bool HttpExchange::send(const QByteArray& method, const QByteArray& target,
                        const HeaderList& headers, const QByteArray& body) {
  QByteArray request = method + ' ' + target + " HTTP/1.1\r\n";
  for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
  if (!body.isEmpty()) request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  request += "\r\n" + body;
  qsizetype done = 0;
  while (done < request.size()) {
    // A send may take only part of the request, so done marks where the next one starts.
    // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE, which by
    // default ends the process.
    const ssize_t sent = ::send(fd, request.constData() + done,
                                static_cast<size_t>(request.size() - done), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    done += sent;
  }
  return true;
}

bool HttpExchange::readMore(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  // The cast drops fractions, so less than one millisecond left already counts as a time-out.
  if (left.count() <= 0) return false;
  pollfd entry{fd, POLLIN, 0};
  if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) return false;
  char buffer[16384];
  const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
  if (got <= 0) return false;
  pending.append(buffer, static_cast<qsizetype>(got));
  return true;
}

std::optional<HttpReply> HttpExchange::readReply(std::chrono::milliseconds limit) {
  // One deadline covers head and body, so a slow trickle of bytes cannot stretch the wait.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  qsizetype end = -1;
  while ((end = pending.indexOf("\r\n\r\n")) < 0) {
    if (!readMore(deadline)) return std::nullopt;
  }
  HttpReply reply;
  reply.head = pending.left(end);
  pending.remove(0, end + 4);
  const QList<QByteArray> lines = reply.head.split('\n');
  const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
  // "HTTP/1.1 200 OK" splits into three parts and gives status 200; with fewer than two parts
  // there is no status to read.
  if (statusLine.size() < 2) return std::nullopt;
  reply.status = statusLine[1].toInt();
  // Without a Content-Length header this stays 0: the body is empty and whatever follows the head
  // remains in pending.
  qsizetype length = 0;
  for (const QByteArray& line : lines.mid(1)) {
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
      length = line.mid(colon + 1).trimmed().toLongLong();
  }
  while (pending.size() < length) {
    if (!readMore(deadline)) return std::nullopt;
  }
  reply.body = pending.left(length);
  pending.remove(0, length);
  return reply;
}

bool HttpExchange::waitClosed(std::chrono::milliseconds limit, qsizetype* bytesAfter) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[16384];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) {
      if (bytesAfter) *bytesAfter = pending.size();
      return true;
    }
    pending.append(buffer, static_cast<qsizetype>(got));
  }
  if (bytesAfter) *bytesAfter = pending.size();
  return false;
}

HeaderList localJsonHeaders(const QByteArray& host) {
  return {{"Host", host}, {"Content-Type", "application/json"}};
}

}  // namespace streamhop::test
