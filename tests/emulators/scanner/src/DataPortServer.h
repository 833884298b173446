#pragma once

#include <chrono>
#include <deque>
#include <vector>

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace veyrun::emulator {

// How bytes go out on a data port: faults and chunking on command.
struct DataDelivery {
  QByteArray garbage{};     // written before the data
  qsizetype chunkSize = 0;  // writes of at most this many bytes, each flushed; 0: one write
  std::chrono::milliseconds gap{0};  // pause between two writes
};

// One of the scanner's TCP data ports: it accepts any number of clients and sends them
// what it is told, in order. UI thread only.
class DataPortServer : public QObject {
  Q_OBJECT

 public:
  explicit DataPortServer(QObject* parent = nullptr);

  // Port 0 picks a free one; false with `errorString` when binding fails.
  [[nodiscard]] bool listen(const QHostAddress& address, quint16 port);
  [[nodiscard]] quint16 port() const { return server.serverPort(); }
  [[nodiscard]] QString errorString() const { return server.errorString(); }
  // Stops listening and drops every client, as a scanner that goes away.
  void close();
  // Drops every client but goes on listening, as a scanner whose stream restarts.
  void dropClients();

  [[nodiscard]] int clientCount() const;
  // Every client that ever connected, the closed ones included.
  [[nodiscard]] int acceptedCount() const { return accepted; }
  // Queues `bytes` after what is queued already; each write goes to the clients connected
  // when it goes out.
  void send(const QByteArray& bytes, const DataDelivery& delivery = {});
  // True while queued writes wait.
  [[nodiscard]] bool isSending() const { return !pieces.empty(); }

 signals:
  void clientConnected();

 private:
  struct Piece {
    QByteArray bytes;
    std::chrono::milliseconds gap;
  };

  void onNewConnection();
  void writeNext();

  QTcpServer server;
  std::vector<QPointer<QTcpSocket>> clients;
  std::deque<Piece> pieces;
  QTimer pacer;
  int accepted = 0;
};

}  // namespace veyrun::emulator
