// Stands in for the relay program in the preview tests. FAKE_RELAY_MODE picks the fault:
// "exit" ends at once with status 3 after an error line that holds the secret and the usage
// text, as the relay prints them; "silent" never prints a port (but the secret and a
// malformed byte); "serve" listens on 127.0.0.1, prints its port like the relay and sends the
// bytes of FAKE_RELAY_FRAMES one byte per write; "drop" serves, then ends with status 5 and an
// error line once the app has connected; "cut" serves, but closes its first connection after
// FAKE_RELAY_CUT bytes and sends the whole stream again on the next. FAKE_RELAY_RECORD names a file
// that gets the arguments and the secret.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

void record(const QStringList& arguments) {
  const QString path = qEnvironmentVariable("FAKE_RELAY_RECORD");
  if (path.isEmpty()) return;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  QTextStream out(&file);
  for (const QString& argument : arguments) out << "arg " << argument << '\n';
  out << "secret " << qEnvironmentVariable("STREAMHOP_SECRET") << '\n';
  out << "cwd " << QDir::currentPath() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  record(app.arguments().mid(1));
  const QString mode = qEnvironmentVariable("FAKE_RELAY_MODE");
  // Bounded: a test that forgets to kill us cannot leave us behind for long.
  QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(4); });
  if (mode == QLatin1String("exit")) {
    std::fprintf(stderr,
                 "2026/01/02 03:04:05 link refused for code %s\nUsage of streamhop:\n"
                 "  -sn string\n    \tprovide the sn to connect to\n",
                 qgetenv("STREAMHOP_SECRET").constData());
    return 3;
  }
  if (mode == QLatin1String("silent")) {
    std::printf("starting without a port\nechoed secret=%s\nbad byte \xff here\n",
                qgetenv("STREAMHOP_SECRET").constData());
    std::fflush(stdout);
    return app.exec();
  }

  QByteArray frames;
  if (QFile file(qEnvironmentVariable("FAKE_RELAY_FRAMES")); file.open(QIODevice::ReadOnly)) {
    frames = file.readAll();
  }
  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHost, 0)) return 2;
  std::printf("connecting\nprotocol_local_port=%u\n", static_cast<unsigned>(server.serverPort()));
  std::fflush(stdout);
  int connections = 0;
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    QTcpSocket* socket = server.nextPendingConnection();
    const qsizetype end = mode == QLatin1String("cut") && connections++ == 0
                              ? qEnvironmentVariable("FAKE_RELAY_CUT").toLongLong()
                              : frames.size();
    if (mode == QLatin1String("drop")) {
      QTimer::singleShot(50, &app, [] {
        std::fprintf(stderr, "2026/01/02 03:04:05 the scanner closed the data channel\n");
        std::fflush(stderr);
        QCoreApplication::exit(5);
      });
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    auto* pump = new QTimer(socket);
    qsizetype next = 0;
    QObject::connect(pump, &QTimer::timeout, socket, [socket, pump, &frames, end, next]() mutable {
      if (next >= end) {
        pump->stop();
        if (end < frames.size()) socket->disconnectFromHost();
        return;
      }
      socket->write(frames.mid(next++, 1));
      socket->flush();
    });
    pump->start(1);
  });
  return app.exec();
}
