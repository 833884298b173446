#pragma once

#include <memory>
#include <optional>

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace streamhop::test {

// A mosquitto of one test or test file: loopback only, no persistence, verbose log in its own
// folder. Anonymous by default; with an account it refuses anonymous clients and knows only
// that user and password. stop() and start() again keep the port.
class MosquittoBroker {
 public:
  struct Account {
    QString user;
    QString password;
  };

  explicit MosquittoBroker(std::optional<Account> account = std::nullopt);
  ~MosquittoBroker();
  MosquittoBroker(const MosquittoBroker&) = delete;
  MosquittoBroker& operator=(const MosquittoBroker&) = delete;

  // Starts the broker and waits until it accepts connections.
  [[nodiscard]] bool start();
  void stop();

  // Chosen at construction; a first start another program beat to it moves to a new one.
  [[nodiscard]] quint16 port() const { return brokerPort; }
  [[nodiscard]] QString url() const;
  // Everything the broker logged since the first start.
  [[nodiscard]] QString log() const;
  // What the broker logged since its latest start.
  [[nodiscard]] QString lastRunLog() const;
  [[nodiscard]] QString folderPath(const QString& name) const { return folder.filePath(name); }

 private:
  [[nodiscard]] bool writeConfig();
  [[nodiscard]] bool startOnce();

  std::optional<Account> account;
  QTemporaryDir folder;
  quint16 brokerPort = 0;
  std::unique_ptr<QProcess> process;
  int runs = 0;
  bool served = false;
};

// A free port on 127.0.0.1 (bound and released).
quint16 freeLoopbackPort();

}  // namespace streamhop::test
