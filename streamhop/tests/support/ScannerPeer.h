#pragma once

#include <chrono>
#include <memory>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace streamhop::test {

// The aiortc scanner peer (tests/emulators/mqtt/scanner_peer.py) as a child process:
// commands go to its input, its event lines are collected. Call from the test's thread;
// the waits process its events.
class ScannerPeer {
 public:
  ScannerPeer(quint16 brokerPort, QString sn, QString code, QStringList extraArguments = {});
  ~ScannerPeer();

  // Starts it and waits until it is subscribed.
  [[nodiscard]] bool start();
  void command(const QString& line);
  // Waits until count lines start with prefix; the last such line, empty on time-out.
  [[nodiscard]] QString waitLine(const QString& prefix, int count = 1,
                                 std::chrono::milliseconds limit = std::chrono::seconds(20));
  [[nodiscard]] int countLines(const QString& prefix);
  [[nodiscard]] QStringList lines();
  // Everything it wrote, for failure messages.
  [[nodiscard]] QString log();

 private:
  void collect();

  const QStringList arguments;
  std::unique_ptr<QProcess> process;
  QStringList received;
  QString errors;
  QByteArray partial;
};

}  // namespace streamhop::test
