#pragma once

#include <memory>

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace streamhop::test {

// A mosquitto of one test file: loopback only, anonymous, no persistence, verbose log in
// its own folder. stop() and start() again keep the port.
class MosquittoBroker {
 public:
  MosquittoBroker();
  ~MosquittoBroker();

  // Starts the broker and waits until it accepts connections.
  [[nodiscard]] bool start();
  void stop();

  [[nodiscard]] quint16 port() const { return brokerPort; }
  [[nodiscard]] QString url() const;
  // Everything the broker logged since the first start.
  [[nodiscard]] QString log() const;
  // What the broker logged since its latest start.
  [[nodiscard]] QString lastRunLog() const;

 private:
  QTemporaryDir folder;
  quint16 brokerPort = 0;
  std::unique_ptr<QProcess> process;
  int runs = 0;
};

// A free port on 127.0.0.1 (bound and released).
quint16 freeLoopbackPort();

}  // namespace streamhop::test
