#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "app/module/http/WebAccessPolicy.h"

namespace streamhop {

// Follows the HTTP/1.1 requests of one web-mode connection as their bytes arrive and judges
// each by its header block, before anything buffers its body: the sender (Host, Origin) as
// the access policy says, and the body's length. It keeps at most one header block, never a
// body byte. Not a request parser: the server's own parser reads what passes.
class WebRequestHeads {
 public:
  struct Limits {
    qint64 maxHeaderBytes = 8 * 1024;
    // Web mode's bodies are small JSON settings.
    qint64 maxBodyBytes = 64 * 1024;
  };
  enum class Verdict {
    Pass,
    Forbidden,       // a Host or Origin the policy refuses (403)
    HeaderTooLarge,  // no end of the header block within maxHeaderBytes (431)
    BodyTooLarge,    // a Content-Length over maxBodyBytes (413)
    LengthRequired,  // a body framed other than by Content-Length (411)
    Malformed,       // a Content-Length that cannot be read (400)
  };

  WebRequestHeads(WebAccessPolicy access, Limits limits)
      : access(std::move(access)), limits(limits) {}

  // Takes the connection's next bytes. Once a verdict other than Pass is given it stays.
  Verdict feed(QByteArrayView bytes);
  [[nodiscard]] Verdict verdict() const { return current; }
  // Requests whose header block passed.
  [[nodiscard]] qint64 passedRequests() const { return passed; }

  // The HTTP status and reason of a refusal.
  [[nodiscard]] static int status(Verdict verdict);
  [[nodiscard]] static const char* reason(Verdict verdict);

 private:
  qsizetype takeHead(QByteArrayView bytes);
  void judge(const QByteArray& block);

  WebAccessPolicy access;
  Limits limits;
  Verdict current = Verdict::Pass;
  QByteArray head;
  qint64 remaining = 0;  // body bytes of the request that passed last
  qint64 passed = 0;
};

}  // namespace streamhop
