/*
 * Carries one HTTP exchange over its own socket, driven by the socket's signals. Once connected,
 * it writes the head and pump() feeds the body, refilled from onWritten() as the socket drains.
 * Arriving bytes go through onReadable(): first into the head, then startBody() picks how the body
 * ends, and takeBody() passes it on to memory or the sink. Each ending, good or bad, goes through
 * finish(), which records the outcome once and wakes send(). The body and sink devices are
 * borrowed and must stay open until send() returns.
 */
#include "common/webdav/DirectRequest.h"

#include <algorithm>

#include <QIODevice>

#include <qcoro/qcorosignal.h>

namespace veyrun {
namespace {

// What one read of the body and one write to the socket move.
constexpr qint64 bodyChunkBytes = 1 << 20;
// Body bytes waiting in the socket's buffer before reading more of the file.
constexpr qint64 inFlightBytes = 2 << 20;
// Progress reports between the first and the last, at most this often.
constexpr qint64 reportIntervalMs = 100;
// What the socket reads from the kernel ahead of us: more stays with the peer.
constexpr qint64 readAheadBytes = 64 * 1024;

tl::unexpected<Error<DavError>> directNetworkFailure(const QString& detail) {
  return failure(DavError{DavErrorKind::network, 0}, detail);
}

}  // namespace

QCoro::Task<DavResult<DirectAnswer>> DirectRequest::send(Outgoing outgoing) {
  DirectRequest request(std::move(outgoing));
  request.start();
  // finished is emitted from the event loop, so it cannot slip by between this check and the wait.
  // The request lives in this coroutine's frame and goes away with it.
  if (!request.outcome) co_await qCoro(&request, &DirectRequest::finished);
  co_return std::move(*request.outcome);
}

DirectRequest::DirectRequest(Outgoing outgoing) : out(std::move(outgoing)) {
  // With this limit a slow reader fills the kernel's buffer, and TCP then holds the server back;
  // without it the socket would buffer whatever arrives.
  socket.setReadBufferSize(readAheadBytes);
  idle.setSingleShot(true);
  idle.setInterval(out.transferTimeout);
  connect(&idle, &QTimer::timeout, this, [this] {
    finish(directNetworkFailure(
        out.verb + ' ' + out.url.path() +
        QStringLiteral(": nothing moved for %1 ms").arg(out.transferTimeout.count())));
  });
  connect(&socket, &QTcpSocket::connected, this, [this] {
    idle.start();
    writeHead();
    pump();
  });
  connect(&socket, &QTcpSocket::bytesWritten, this, &DirectRequest::onWritten);
  connect(&socket, &QTcpSocket::readyRead, this, &DirectRequest::onReadable);
  connect(&socket, &QTcpSocket::errorOccurred, this, &DirectRequest::onSocketError);
}

void DirectRequest::start() {
  // Started before connecting, so name lookup and connection setup fall under the same time limit
  // as a stalled transfer.
  idle.start();
  socket.connectToHost(out.url.host(), quint16(out.url.port(80)));
}

QByteArray DirectRequest::targetOf(const QUrl& url) {
  return url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
}

QByteArray DirectRequest::headBytes() const {
  QUrl host = out.url;
  // Host carries only the host and port; a user name or password in the URL must not go out with
  // it.
  host.setUserInfo({});
  QByteArray head = out.verb + ' ' + targetOf(out.url) +
                    " HTTP/1.1\r\nHost: " + host.authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
  for (const auto& [name, value] : out.headers) head += name + ": " + value + "\r\n";
  if (out.body) head += "Content-Length: " + QByteArray::number(out.bodySize) + "\r\n";
  // One request per connection: the server need not keep it after the answer.
  head += "Connection: close\r\n\r\n";
  return head;
}

void DirectRequest::writeHead() {
  const QByteArray head = headBytes();
  // Lets report() take the head out of the socket's count of written bytes.
  headSize = head.size();
  socket.write(head);
}

void DirectRequest::pump() {
  if (outcome || !out.body) return;
  // The limit is checked before each chunk, so the buffer can pass 2 MiB by up to one chunk but
  // stays below 3 MiB. The loop stops there and onWritten() resumes it.
  while (queued < out.bodySize && socket.bytesToWrite() < inFlightBytes) {
    const qint64 want = std::min(bodyChunkBytes, out.bodySize - queued);
    if (chunk.size() < want) chunk.resize(want);
    const qint64 got = out.body->read(chunk.data(), want);
    // Content-Length has already promised bodySize bytes, so a device that ends early leaves a
    // request that cannot be completed.
    if (got <= 0) {
      finish(failure(DavError{DavErrorKind::file, 0},
                     QStringLiteral("the file to send ended after %1 of %2 bytes")
                         .arg(queued)
                         .arg(out.bodySize)));
      return;
    }
    socket.write(chunk.constData(), got);
    queued += got;
  }
}

void DirectRequest::onWritten(qint64 bytes) {
  written += bytes;
  idle.start();
  report();
  pump();
}

void DirectRequest::report() {
  if (!out.onProgress || !out.body) return;
  // With a head of 200 bytes, 150 written bytes count as 0 of the body and 1200 as 1000.
  const qint64 sent = std::clamp(written - headSize, qint64(0), out.bodySize);
  if (sent == reported) return;
  // The first and the last report always go out; the others at most every interval.
  const bool last = sent == out.bodySize;
  // reported starts at -1, which lets the first report through even when it is for 0 bytes.
  if (reported >= 0 && !last && sinceReport.isValid() && sinceReport.elapsed() < reportIntervalMs) {
    return;
  }
  reported = sent;
  sinceReport.start();
  out.onProgress(sent, out.bodySize);
}

void DirectRequest::onReadable() {
  // Emptying the socket's limited buffer makes room for more to arrive.
  const QByteArray arrived = socket.readAll();
  idle.start();
  if (outcome) return;
  if (answer) {
    takeBody(arrived);
    return;
  }
  // The head may come in pieces, so bytes gather here until readAnswerHead finds it whole.
  received += arrived;
  for (;;) {
    const AnswerHeadRead read = readAnswerHead(received);
    if (read.state == AnswerHeadRead::State::incomplete) return;
    if (read.state == AnswerHeadRead::State::malformed) {
      finish(directNetworkFailure(out.verb + ' ' + out.url.path() +
                                  QStringLiteral(": not an HTTP answer")));
      return;
    }
    if (read.head.status >= 200) {
      // An answer before the whole body went out ends the request too: the server will not
      // read the rest.
      const QByteArray rest = received.mid(read.head.length);
      received.clear();
      startBody(read.head);
      if (!outcome) takeBody(rest);
      return;
    }
    // An interim answer such as 100 is dropped and the loop goes on, since the final head may
    // already be in the buffer.
    received.remove(0, read.head.length);
  }
}

void DirectRequest::startBody(const AnswerHead& head) {
  // From here on onReadable() treats arriving bytes as body.
  answer = DirectAnswer{head, {}};
  const auto field = [&head](QByteArrayView name) -> std::optional<QByteArray> {
    for (const auto& [key, value] : head.fields) {
      if (key == name) return value;
    }
    return std::nullopt;
  };
  const bool bodyless = head.status == 204 || head.status == 304 || out.verb == "HEAD";
  // Only the answer a download waits for goes to its file; another one's body is not wanted.
  sinking = out.sink && head.status == 200;
  const bool wanted = sinking || (!out.sink && out.maxAnswerBytes);
  // A refusal's body is of no use: the request is sent again, or fails.
  if (!wanted || bodyless || head.status == 401) {
    finish(std::move(*answer));
    return;
  }
  // Looked at before Content-Length, because a transfer coding overrides a length in HTTP.
  if (const auto coding = field("transfer-encoding")) {
    if (!coding->toLower().contains("chunked")) {
      finish(directNetworkFailure(out.verb + ' ' + out.url.path() +
                                  QStringLiteral(": a transfer coding other than chunked")));
      return;
    }
    framing = Framing::chunked;
    if (sinking) {
      chunked.emplace([this](QByteArrayView bytes) { return toSink(bytes); });
    } else {
      chunked.emplace(*out.maxAnswerBytes);
    }
    return;
  }
  if (const auto length = field("content-length")) {
    bool isNumber = false;
    bodyLeft = length->toLongLong(&isNumber);
    if (!isNumber || bodyLeft < 0) {
      finish(directNetworkFailure(out.verb + ' ' + out.url.path() +
                                  QStringLiteral(": an unreadable Content-Length")));
      return;
    }
    bodyLength = bodyLeft;
    // An announced length over the cap fails before any body byte is kept: with a cap of 100, a
    // length of 100 passes and 101 does not.
    const std::optional<qint64> cap = sinking ? out.maxSinkBytes : out.maxAnswerBytes;
    if (cap && bodyLeft > *cap) {
      finishTooLarge();
      return;
    }
    framing = Framing::length;
    // An empty body has to end here, as takeBody() ignores empty input and would wait for bytes
    // that never come.
    if (bodyLeft == 0) finish(std::move(*answer));
    return;
  }
  // Neither a coding nor a length: the server's close marks the end, which onSocketError() turns
  // into success.
  framing = Framing::untilClose;
}

void DirectRequest::takeBody(QByteArrayView bytes) {
  if (outcome || bytes.isEmpty()) return;
  switch (framing) {
    case Framing::none:
      return;
    case Framing::length: {
      // Bytes beyond the announced length are dropped: with 10 left and 15 arrived, 10 are kept.
      const qsizetype take = qsizetype(std::min<qint64>(bodyLeft, bytes.size()));
      if (!keep(bytes.first(take))) return;
      bodyLeft -= take;
      if (bodyLeft == 0) finish(std::move(*answer));
      return;
    }
    case Framing::untilClose:
      (void)keep(bytes);
      return;
    case Framing::chunked:
      switch (chunked->feed(bytes)) {
        case ChunkedBody::State::reading:
          return;
        case ChunkedBody::State::done:
          answer->body = chunked->takeBody();
          finish(std::move(*answer));
          return;
        case ChunkedBody::State::tooLarge:
          finishTooLarge();
          return;
        case ChunkedBody::State::malformed:
          finish(directNetworkFailure(out.verb + ' ' + out.url.path() +
                                      QStringLiteral(": an unreadable chunked body")));
          return;
        case ChunkedBody::State::refused:
          return;  // the sink's failure ended the request
      }
      return;
  }
}

bool DirectRequest::keep(QByteArrayView bytes) {
  if (sinking) return toSink(bytes);
  // Checked before appending, so the body in memory never exceeds the cap.
  if (answer->body.size() + bytes.size() > *out.maxAnswerBytes) {
    finishTooLarge();
    return false;
  }
  answer->body.append(bytes);
  return true;
}

bool DirectRequest::toSink(QByteArrayView bytes) {
  if (bytes.isEmpty()) return true;
  if (out.maxSinkBytes && sunk + bytes.size() > *out.maxSinkBytes) {
    finishTooLarge();
    return false;
  }
  // A short write counts as a failure too, since the missing bytes would leave a gap in the file.
  if (out.sink->write(bytes.data(), bytes.size()) != bytes.size()) {
    finish(failure(DavError{DavErrorKind::file, 0},
                   out.verb + ' ' + out.url.path() +
                       QStringLiteral(": cannot write the local file: ") +
                       out.sink->errorString()));
    return false;
  }
  sunk += bytes.size();
  // As often as the upload's reports; the last one when the answer is whole.
  if (!sinceAnswerReport.isValid() || sinceAnswerReport.elapsed() >= reportIntervalMs) {
    reportAnswer();
  }
  return true;
}

void DirectRequest::reportAnswer() {
  // sunkReported starts at -1, so an empty download still gets one report from finish(). The total
  // stays -1 when no length was announced.
  if (!out.onAnswerProgress || sunk == sunkReported) return;
  sunkReported = sunk;
  sinceAnswerReport.start();
  out.onAnswerProgress(sunk, bodyLength);
}

void DirectRequest::finishTooLarge() {
  finish(failure(DavError{DavErrorKind::tooLarge, answer ? answer->status : 0},
                 out.verb + ' ' + out.url.path() +
                     QStringLiteral(": the answer is larger than %1 bytes")
                         .arg((sinking ? out.maxSinkBytes : out.maxAnswerBytes).value_or(0))));
}

void DirectRequest::onSocketError() {
  if (outcome) return;
  // What came with the close may hold the whole answer.
  if (socket.bytesAvailable() > 0) onReadable();
  if (outcome) return;
  // Only a body without a length or coding may end by closing. With the other framings a close at
  // this point means the answer was cut short, and it must fail rather than pass as whole.
  if (answer && framing == Framing::untilClose &&
      socket.error() == QAbstractSocket::RemoteHostClosedError) {
    finish(std::move(*answer));
    return;
  }
  finish(directNetworkFailure(out.verb + ' ' + out.url.path() + QStringLiteral(": ") +
                              socket.errorString()));
}

void DirectRequest::finish(DavResult<DirectAnswer> result) {
  // The first outcome wins; later errors or bytes must not replace it.
  if (outcome) return;
  if (result && sinking) reportAnswer();
  // Set before the socket is aborted, so a slot running because of the abort finds the request
  // already ended.
  outcome = std::move(result);
  idle.stop();
  socket.abort();
  // Queued: the awaiting coroutine ends this object, which must not happen inside its slots.
  QMetaObject::invokeMethod(this, &DirectRequest::finished, Qt::QueuedConnection);
}

}  // namespace veyrun
