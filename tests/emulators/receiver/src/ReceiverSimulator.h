#pragma once

#include <map>
#include <utility>

#include <QObject>
#include <QString>
#include <QStringList>

#include "kavo/rtk/core/connection/Connection.h"

namespace veyrun::emulator {

// A receiver on a text link for the module's screens: it records every command written,
// answers "NTRIP" as told, answers "GETSTR" with one "NTRIPSRT" reply per source row, and
// sends error reports ("ECODE") on cue. Replies go out on a later turn of the event loop.
// Its sentences carry their own XOR checksum, computed here. UI thread only.
class ReceiverSimulator final : public QObject, public kavo::Connection {
  Q_OBJECT

 public:
  enum class NtripAnswer {
    ack,        // "$OV,NTRIP,ACK"
    nack,       // "$OV,NTRIP,NACK"
    silent,     // no answer at all
    failWrite,  // the write itself fails
  };

  explicit ReceiverSimulator(QObject* parent = nullptr);
  ~ReceiverSimulator() override;

  veyrun::Broadcast<QString>& data() override { return chunks; }
  veyrun::Broadcast<kavo::ConnectState>& connectState() override { return states; }
  bool isConnected() const override { return connected; }
  QCoro::Task<bool> connect() override;
  void write(const QString& text, std::function<void()> onError) override;
  QCoro::Task<> disconnect() override;

  void setNtripAnswer(NtripAnswer answer) { ntripAnswer = answer; }

  // How commands of a name are answered from now on (sticky): with the reply bodies given
  // ("OV,APN,..."), with "ACK" or "NACK", with silence or with a failing write.
  enum class Answer { replies, ack, nack, silent, failWrite };
  void setAnswer(const QString& name, Answer answer, QStringList replies = {}) {
    answers[name] = {answer, std::move(replies)};
  }
  // Sends text as one chunk, as the link delivers it.
  void sendChunk(const QString& text) { chunks.add(text); }
  // The rows "GETSTR" is answered with; `reversed` sends them last row first.
  void setSourceRows(QStringList rows, bool reversed = false) {
    sourceRows = std::move(rows);
    sourceReversed = reversed;
  }
  // Sends an error report whose first error code is `code1`.
  void sendErrorReport(qulonglong code1);

  // Every text written, in order (a failed write records nothing).
  [[nodiscard]] const QStringList& written() const { return commands; }
  // The texts of commands named `name`.
  [[nodiscard]] QStringList writtenNamed(const QString& name) const;

  // "$" + body + "*" + two lower-case hexadecimal digits.
  [[nodiscard]] static QString sentence(const QString& body);

 private:
  void reply(const QString& body);

  veyrun::Broadcast<QString> chunks;
  veyrun::Broadcast<kavo::ConnectState> states;
  bool connected = false;
  NtripAnswer ntripAnswer = NtripAnswer::ack;
  QStringList sourceRows;
  bool sourceReversed = false;
  QStringList commands;
  std::map<QString, std::pair<Answer, QStringList>> answers;
};

}  // namespace veyrun::emulator
