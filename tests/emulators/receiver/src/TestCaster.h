#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace veyrun::emulator {

// An NTRIP caster with byte control on 127.0.0.1: it reads one request up to its empty line,
// then answers as told. Records the bytes of every request.
class TestCaster final : public QObject {
  Q_OBJECT

 public:
  enum class Mode {
    answerAndClose,  // the answer, then a close
    answerAndHold,   // the answer, and the connection stays open
    silent,          // the connection is taken and nothing is ever sent
  };

  explicit TestCaster(QObject* parent = nullptr);
  ~TestCaster() override;

  // Port 0 picks a free one; false when listening fails.
  [[nodiscard]] bool listen(quint16 port = 0);
  [[nodiscard]] quint16 port() const { return server.serverPort(); }
  void setAnswer(QByteArray bytes, Mode next = Mode::answerAndClose);
  [[nodiscard]] const std::vector<QByteArray>& requests() const { return received; }

  // A source table of `rows` "STR" lines with a "CAS" and a "NET" line, framed as a caster
  // frames it.
  [[nodiscard]] static QByteArray sourceTable(int rows);
  // A source table's answer around the given lines.
  [[nodiscard]] static QByteArray framed(const QByteArray& lines);

 private:
  void onConnection();

  QTcpServer server;
  QByteArray answer;
  Mode mode = Mode::answerAndClose;
  std::vector<QByteArray> received;
  std::vector<QPointer<QTcpSocket>> clients;
};

}  // namespace veyrun::emulator
