#include "slam/helper/LiveHttpListener.h"

#include <QLoggingCategory>
#include <QTcpSocket>

#include "slam/helper/LiveHttpConnectionGuard.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcLiveHttpListener, "veyrun.live.http")

// Qt stops accepting after a failure; the cause (other connections, other files) usually
// passes within moments.
constexpr std::chrono::milliseconds resumeDelay{200};

}  // namespace

LiveHttpListener::LiveHttpListener(QObject& parser, LiveHttpAdmission& admission)
    : parser(parser), admission(admission) {
  resume.setSingleShot(true);
  resume.setInterval(resumeDelay);
  connect(&resume, &QTimer::timeout, this, &QTcpServer::resumeAccepting);
  connect(this, &QTcpServer::acceptError, this, &LiveHttpListener::acceptFailed);
}

void LiveHttpListener::acceptFailed(QAbstractSocket::SocketError error) {
  if (!failing) {
    qCWarning(lcLiveHttpListener).noquote()
        << QStringLiteral("port %1 cannot accept connections (%2: %3); trying again")
               .arg(serverPort())
               .arg(int(error))
               .arg(errorString());
  }
  failing = true;
  resume.start();
}

void LiveHttpListener::incomingConnection(qintptr descriptor) {
  if (failing) {
    qCWarning(lcLiveHttpListener).noquote()
        << QStringLiteral("port %1 accepts connections again").arg(serverPort());
    failing = false;
  }
  auto* socket = new QTcpSocket(this);
  if (!socket->setSocketDescriptor(descriptor)) {
    socket->deleteLater();
    return;
  }
  if (!admission.makeRoom(socket->peerAddress(), serverPort())) {
    admission.noteRefusal(QStringLiteral("refused a connection from %1 to port %2: too many open")
                              .arg(socket->peerAddress().toString())
                              .arg(serverPort()));
    socket->write(LiveHttpConnectionGuard::refusalAnswer(503, "Service Unavailable"));
    socket->flush();
    socket->abort();
    socket->deleteLater();
    return;
  }
  // Without a bound the socket would keep reading into memory even after Qt's parser
  // stopped following it.
  socket->setReadBufferSize(LiveHttpConnectionGuard::readBufferBytes(admission.bounds()));
  // Before the server sees the socket, so the guard's slot runs ahead of the parser's.
  new LiveHttpConnectionGuard(*socket, parser, admission);
  addPendingConnection(socket);
}

}  // namespace veyrun
