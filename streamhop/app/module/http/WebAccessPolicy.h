#pragma once

#include <optional>

#include <QByteArray>
#include <QHostAddress>

namespace streamhop {

// Who may steer web mode: clients of this host and, when the installation listens on
// another interface, clients that address it by that address; never a web page of
// another site, nor one that reaches the relay through a host name rebound to it.
// Copyable; used on the servers' threads.
class WebAccessPolicy {
 public:
  // Why a request is refused.
  enum class Refusal { Forbidden, UnsupportedMediaType };

  // listenHost as configured (AnyIPv4: every address of this machine); ownPort is the
  // port the server listens on.
  WebAccessPolicy(QHostAddress listenHost, quint16 ownPort);

  // A Host header: a loopback name or address, or the address the server listens on.
  [[nodiscard]] bool isAllowedHost(const QByteArray& host) const;
  // An Origin header: "http://" with a loopback host and the server's own port ("null"
  // and empty are not). Clients that send none are not web pages and need no origin.
  [[nodiscard]] bool isAllowedOrigin(const QByteArray& origin) const;

  // The refusal of one HTTP request, from its header lines: a Host or Origin that is not
  // allowed (or given twice) is Forbidden; a body type other than "application/json" is
  // UnsupportedMediaType, since a page of another site cannot send that type without a
  // preflight the relay never answers.
  [[nodiscard]] std::optional<Refusal> checkRequest(
      const QList<QPair<QByteArray, QByteArray>>& headers) const;
  // The sender's part of checkRequest: Host and Origin only (Forbidden), which a request's
  // header block settles before its body is read.
  [[nodiscard]] std::optional<Refusal> checkSender(
      const QList<QPair<QByteArray, QByteArray>>& headers) const;

 private:
  [[nodiscard]] bool isListenAddress(const QHostAddress& address) const;

  QHostAddress listenHost;
  quint16 ownPort;
};

}  // namespace streamhop
