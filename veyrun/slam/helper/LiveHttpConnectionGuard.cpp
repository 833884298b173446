#include "slam/helper/LiveHttpConnectionGuard.h"

#include <sys/socket.h>

#include <algorithm>

#include <QLoggingCategory>
#include <QTcpSocket>

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcLiveHttpGuard, "veyrun.live.http")

// After a refusal the peer may still be sending its body. Reading and dropping it a
// little longer lets the answer reach the peer before closing resets the connection.
constexpr std::chrono::milliseconds lingerTime{2000};
// What the first look at newly arrived bytes copies: a header block and a little more.
constexpr qint64 firstLookBytes = 8 * 1024;
// Room beyond one allowed request for the start of the next one.
constexpr qint64 readBufferSlack = 64 * 1024;

}  // namespace

QByteArray LiveHttpConnectionGuard::refusalAnswer(int status, const char* reason) {
  const QByteArray text = QByteArray(reason) + '\n';
  return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
         "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
         QByteArray::number(text.size()) + "\r\nConnection: close\r\n\r\n" + text;
}

LiveHttpConnectionGuard::LiveHttpConnectionGuard(QTcpSocket& socket, QObject& parser,
                                                 LiveHttpAdmission& admission)
    : QObject(&socket),
      socket(socket),
      parser(parser),
      admission(admission),
      framing({.maxHeaderBytes = admission.bounds().maxHeaderBytes,
               .maxBodyBytes = admission.bounds().maxBodyBytes}),
      maxHeaderBytes(admission.bounds().maxHeaderBytes),
      maxBodyBytes(admission.bounds().maxBodyBytes) {
  const LiveHttpLimits& limits = admission.bounds();
  for (auto [timer, interval] :
       {std::pair{&idle, limits.idleTimeout}, std::pair{&headerDeadline, limits.headerTimeout},
        std::pair{&requestDeadline, limits.requestTimeout}, std::pair{&linger, lingerTime}}) {
    timer->setSingleShot(true);
    timer->setInterval(interval);
  }
  connect(&socket, &QTcpSocket::readyRead, this, &LiveHttpConnectionGuard::inspect);
  connect(&socket, &QTcpSocket::bytesWritten, this, [this] {
    if (refused && this->socket.bytesToWrite() == 0) shutDownSending();
  });
  connect(&idle, &QTimer::timeout, this, [this] {
    qCDebug(lcLiveHttpGuard).noquote() << "closing the idle connection of" << peer();
    closeNow();
  });
  connect(&headerDeadline, &QTimer::timeout, this, [this] {
    refuse(408, "Request Timeout", QStringLiteral("no complete header block in time"));
  });
  connect(&requestDeadline, &QTimer::timeout, this, [this] {
    refuse(408, "Request Timeout", QStringLiteral("no complete request in time"));
  });
  connect(&linger, &QTimer::timeout, this, &LiveHttpConnectionGuard::closeNow);
  // A closed connection holds nothing, though its socket is deleted only later.
  connect(&socket, &QTcpSocket::disconnected, this, [this] { this->admission.remove(*this); });
  admission.add(*this, socket.peerAddress(), socket.localPort());
  idle.start();
  // The first request's header block is due from the moment the connection is accepted.
  headerDeadline.start();
}

LiveHttpConnectionGuard::~LiveHttpConnectionGuard() {
  admission.remove(*this);
}

void LiveHttpConnectionGuard::evict(const QString& why) {
  admission.remove(*this);
  if (refused) return;
  refused = true;
  QObject::disconnect(&socket, &QTcpSocket::readyRead, &parser, nullptr);
  admission.noteRefusal(QStringLiteral("closed the connection of %1 %2").arg(peer(), why));
  if (framing.stage() != HttpRequestFraming::Stage::BetweenRequests) {
    socket.write(refusalAnswer(503, "Service Unavailable"));
    socket.flush();
  }
  closeNow();
}

bool LiveHttpConnectionGuard::amidRequest() const {
  return !refused && (framing.stage() != HttpRequestFraming::Stage::BetweenRequests ||
                      socket.bytesAvailable() > 0);
}

qint64 LiveHttpConnectionGuard::readBufferBytes(const LiveHttpLimits& limits) {
  // Header block, body with its chunk framing, and trailers.
  return 2 * limits.maxHeaderBytes + limits.maxBodyBytes + readBufferSlack;
}

void LiveHttpConnectionGuard::inspect() {
  idle.start();
  // Qt's parser reads everything it is given at each readyRead, after this slot: what is
  // available now is exactly what it has not seen.
  const qint64 fresh = socket.bytesAvailable();
  if (refused) {
    socket.skip(fresh);
    return;
  }
  follow(fresh);
  switch (framing.verdict()) {
    case HttpRequestFraming::Verdict::Pass:
      if (!holdBody()) {
        refuse(503, "Service Unavailable",
               QStringLiteral("a body of %1 bytes does not fit in what the servers may hold")
                   .arg(framing.announcedBodyBytes()));
        return;
      }
      followDeadlines();
      return;
    case HttpRequestFraming::Verdict::HeaderTooLarge:
      refuse(431, "Request Header Fields Too Large",
             QStringLiteral("header block over %1 bytes").arg(maxHeaderBytes));
      return;
    case HttpRequestFraming::Verdict::BodyTooLarge:
      refuse(413, "Payload Too Large", QStringLiteral("body over %1 bytes").arg(maxBodyBytes));
      return;
    case HttpRequestFraming::Verdict::Malformed:
      refuse(400, "Bad Request", QStringLiteral("body framing that cannot be followed"));
      return;
  }
}

void LiveHttpConnectionGuard::follow(qint64 fresh) {
  // peek copies from the start of what is buffered. A request usually comes whole in one
  // read, so its head is looked at through a small first copy and its body only counted;
  // anything after that body (a pipelined request) is looked at in one copy of everything.
  qint64 seen = 0;
  bool windowed = false;
  while (seen < fresh && framing.verdict() == HttpRequestFraming::Verdict::Pass) {
    if (const qint64 opaque = std::min(framing.opaqueBytes(), fresh - seen); opaque > 0) {
      framing.skip(opaque);
      seen += opaque;
      continue;
    }
    const qint64 upTo = windowed || seen > 0 ? fresh : std::min(fresh, firstLookBytes);
    windowed = true;
    const QByteArray bytes = socket.peek(upTo);
    framing.feed(QByteArrayView(bytes).sliced(qsizetype(seen)));
    seen = upTo;
  }
}

bool LiveHttpConnectionGuard::holdBody() {
  const qint64 announced = framing.announcedBodyBytes();
  admission.lower(*this, announced);
  return admission.reserve(*this, announced);
}

void LiveHttpConnectionGuard::followDeadlines() {
  const qint64 done = framing.completedRequests();
  const bool newRequest = done != completedSeen;
  if (framing.stage() != HttpRequestFraming::Stage::Header) {
    headerDeadline.stop();
  } else if (!headerDeadline.isActive() || newRequest) {
    headerDeadline.start();
  }
  if (framing.stage() == HttpRequestFraming::Stage::BetweenRequests) {
    requestDeadline.stop();
  } else if (!requestDeadline.isActive() || newRequest) {
    requestDeadline.start();
  }
  completedSeen = done;
}

void LiveHttpConnectionGuard::refuse(int status, const char* reason, const QString& why) {
  refused = true;
  headerDeadline.stop();
  requestDeadline.stop();
  admission.lower(*this, 0);
  // From here on Qt's parser sees nothing of this connection; what it kept is dropped.
  QObject::disconnect(&socket, &QTcpSocket::readyRead, &parser, nullptr);
  if (socket.isTransactionStarted()) socket.commitTransaction();
  socket.skip(socket.bytesAvailable());
  admission.noteRefusal(
      QStringLiteral("refused a request from %1 with %2: %3").arg(peer()).arg(status).arg(why));
  socket.write(refusalAnswer(status, reason));
  linger.start();
}

void LiveHttpConnectionGuard::shutDownSending() {
  // The answer is out: the peer sees its end while the rest of its body is dropped here.
  const qintptr descriptor = socket.socketDescriptor();
  if (descriptor >= 0) ::shutdown(int(descriptor), SHUT_WR);
}

void LiveHttpConnectionGuard::closeNow() {
  socket.abort();
  // The server deletes the sockets it follows; one its parser gave up on is deleted here.
  socket.deleteLater();
}

QString LiveHttpConnectionGuard::peer() const {
  return QStringLiteral("%1:%2 (port %3)")
      .arg(socket.peerAddress().toString())
      .arg(socket.peerPort())
      .arg(socket.localPort());
}

}  // namespace veyrun
