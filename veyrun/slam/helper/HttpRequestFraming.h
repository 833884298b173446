#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace veyrun {

// Follows the HTTP/1.1 requests of one connection as their bytes arrive, so that
// a request too large for its server is refused before anything buffers it: the
// header block up to its empty line, then the body by its Content-Length or its
// chunked framing. It keeps at most one header block, chunk-size line or trailer
// line, never a body byte. Not a request parser: it reads only what marks where
// a request ends, and leaves everything else to the server's parser.
class HttpRequestFraming {
 public:
  struct Limits {
    // The request line and header fields, with their line ends; also the trailers of a
    // chunked body.
    qint64 maxHeaderBytes = 16 * 1024;
    // A body by Content-Length; a chunked body counts its framing too.
    qint64 maxBodyBytes = 64 * 1024 * 1024;
  };
  enum class Verdict {
    Pass,            // every request so far is within the limits
    HeaderTooLarge,  // no end of the header block (or the trailers) within maxHeaderBytes
    BodyTooLarge,    // a body announced or grown beyond maxBodyBytes
    Malformed,       // framing that cannot be followed: a bad length or chunk line
  };
  enum class Stage {
    BetweenRequests,  // no byte of the next request yet
    Header,           // inside a header block
    Body,             // inside a body (with a chunked body's framing and trailers)
  };

  explicit HttpRequestFraming(Limits limits) : limits(limits) {}

  // Takes the connection's next bytes. Once a verdict other than Pass is given, it stays
  // and later bytes are ignored.
  Verdict feed(QByteArrayView bytes);
  // How many of the next bytes are body bytes that feed would only count; they may be
  // passed to skip instead, unread.
  [[nodiscard]] qint64 opaqueBytes() const;
  // Counts `count` body bytes, at most opaqueBytes().
  void skip(qint64 count);

  // The body bytes the current request has announced so far: its Content-Length, or its
  // chunks up to the end of the one being read (with their framing); 0 between requests and
  // inside a header block.
  [[nodiscard]] qint64 announcedBodyBytes() const;

  [[nodiscard]] Verdict verdict() const { return current; }
  [[nodiscard]] Stage stage() const;
  // Requests whose last byte has been seen.
  [[nodiscard]] qint64 completedRequests() const { return completed; }

 private:
  enum class State { Idle, Head, FixedBody, ChunkSize, ChunkData, ChunkDataEnd, Trailer };

  qsizetype takeHead(QByteArrayView bytes);
  qsizetype takeLine(QByteArrayView bytes, qint64 maxLine);
  void startBody(const QByteArray& head);
  void endLine();
  void chunkSizeLine(QByteArrayView content);
  void finishRequest();
  void refuse(Verdict verdict);

  Limits limits;
  Verdict current = Verdict::Pass;
  State state = State::Idle;
  QByteArray line;         // the header block, or the current chunk-size or trailer line
  qint64 headBytes = 0;    // bytes of this header block, empty lines before it included
  qint64 bodyBytes = 0;    // bytes of this body so far, chunk framing included
  qint64 remaining = 0;    // bytes left of the fixed body or of the current chunk
  qint64 fixedLength = 0;  // the Content-Length of the current request
  qint64 trailerBytes = 0;
  qint64 completed = 0;
};

}  // namespace veyrun
