#include "app/module/http/WebRequestGate.h"

#include <sys/socket.h>

#include <QTcpSocket>

#include "tool/logger/Logger.h"

namespace streamhop {
namespace {

// After a refusal the client may still be sending its body: reading and dropping it a little
// longer lets the answer reach it before closing resets the connection.
constexpr std::chrono::milliseconds lingerTime{2000};

QByteArray answerBytes(WebRequestHeads::Verdict verdict) {
  const QByteArray reason = WebRequestHeads::reason(verdict);
  const QByteArray text = reason + '\n';
  return "HTTP/1.1 " + QByteArray::number(WebRequestHeads::status(verdict)) + ' ' + reason +
         "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
         QByteArray::number(text.size()) + "\r\nConnection: close\r\n\r\n" + text;
}

}  // namespace

WebRequestGate::WebRequestGate(QTcpSocket& socket, QObject& parser, const WebAccessPolicy& access,
                               WebRequestHeads::Limits limits)
    : QObject(&socket), socket(socket), parser(parser), heads(access, limits) {
  linger.setSingleShot(true);
  linger.setInterval(lingerTime);
  connect(&linger, &QTimer::timeout, this, &WebRequestGate::closeNow);
  connect(&socket, &QTcpSocket::readyRead, this, &WebRequestGate::inspect);
  connect(&socket, &QTcpSocket::bytesWritten, this, [this] {
    // The answer is out: the client sees its end while the rest of its body is dropped here.
    if (refused && this->socket.bytesToWrite() == 0 && this->socket.socketDescriptor() >= 0)
      ::shutdown(int(this->socket.socketDescriptor()), SHUT_WR);
  });
}

qint64 WebRequestGate::readBufferBytes(const WebRequestHeads::Limits& limits) {
  return 2 * limits.maxHeaderBytes + limits.maxBodyBytes;
}

void WebRequestGate::inspect() {
  // Qt's server reads everything available at each readyRead, after this slot: what is
  // available now is what it has not seen.
  const qint64 fresh = socket.bytesAvailable();
  if (refused) {
    socket.skip(fresh);
    return;
  }
  if (heads.feed(socket.peek(fresh)) != WebRequestHeads::Verdict::Pass) refuse(heads.verdict());
}

void WebRequestGate::refuse(WebRequestHeads::Verdict verdict) {
  refused = true;
  QObject::disconnect(&socket, &QTcpSocket::readyRead, &parser, nullptr);
  if (socket.isTransactionStarted()) socket.commitTransaction();
  socket.skip(socket.bytesAvailable());
  LogWarn(QStringLiteral("web request refused by its header block"),
          QStringLiteral("%1 from %2")
              .arg(WebRequestHeads::status(verdict))
              .arg(socket.peerAddress().toString()));
  socket.write(answerBytes(verdict));
  linger.start();
}

void WebRequestGate::closeNow() {
  socket.abort();
  socket.deleteLater();
}

WebListener::WebListener(QObject& parser, WebRequestHeads::Limits limits)
    : parser(parser), limits(limits) {}

void WebListener::incomingConnection(qintptr descriptor) {
  auto* socket = new QTcpSocket(this);
  if (!socket->setSocketDescriptor(descriptor) || !access) {
    socket->abort();
    socket->deleteLater();
    return;
  }
  socket->setReadBufferSize(WebRequestGate::readBufferBytes(limits));
  new WebRequestGate(*socket, parser, *access, limits);
  addPendingConnection(socket);
}

}  // namespace streamhop
