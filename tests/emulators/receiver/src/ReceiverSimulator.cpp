/*
 * Plays the receiver's end of a text link in memory. write finds the command's name and follows
 * the answer set for it; without one, it handles NTRIP and GETSTR by their own settings and merely
 * records the rest. Replies and error reports share one route, which adds checksum and line end
 * and queues the chunk on the event loop.
 */
#include "ReceiverSimulator.h"

#include <QMetaObject>
#include <QRegularExpression>

namespace veyrun::emulator {
namespace {

// The command name of "$OV,NAME,...*hh", or an empty text.
QString commandName(const QString& text) {
  // "$OV,GETSTR*5a" gives "GETSTR", and so does "$OV,GETSTR" with no delimiter after the name. The
  // checksum is not verified.
  if (!text.startsWith(QLatin1String("$OV,"))) return {};
  const QString rest = text.mid(4);
  const qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral("[,*]")));
  return end < 0 ? rest : rest.left(end);
}

}  // namespace

ReceiverSimulator::ReceiverSimulator(QObject* parent) : QObject(parent) {}

ReceiverSimulator::~ReceiverSimulator() = default;

QCoro::Task<bool> ReceiverSimulator::connect() {
  connected = true;
  states.add(kavo::ConnectState::connected);
  co_return true;
}

QCoro::Task<> ReceiverSimulator::disconnect() {
  connected = false;
  states.add(kavo::ConnectState::disconnected);
  co_return;
}

QString ReceiverSimulator::sentence(const QString& body) {
  const QByteArray bytes = body.toLatin1();
  // XOR of the bytes between "$" and "*", padded to two digits: "AB" is 0x41 ^ 0x42 = 0x03, so the
  // sentence is "$AB*03".
  unsigned char sum = 0;
  for (const char c : bytes) sum ^= static_cast<unsigned char>(c);
  return QStringLiteral("$%1*%2").arg(body).arg(sum, 2, 16, QLatin1Char('0'));
}

void ReceiverSimulator::write(const QString& text, std::function<void()> onError) {
  const QString name = commandName(text);
  // An answer set by name goes before the built-in handling, so one for "NTRIP" overrides
  // ntripAnswer. Silence needs no branch: the command is recorded and nothing is sent.
  if (const auto told = answers.find(name); told != answers.end()) {
    const auto& [answer, replies] = told->second;
    if (answer == Answer::failWrite) {
      onError();
      return;
    }
    commands.append(text);
    if (answer == Answer::ack) reply(QStringLiteral("OV,%1,ACK").arg(name));
    if (answer == Answer::nack) reply(QStringLiteral("OV,%1,NACK").arg(name));
    if (answer == Answer::replies) {
      for (const QString& body : replies) reply(body);
    }
    return;
  }
  // Checked before the append below, so that a failed write stays out of written().
  if (name == QLatin1String("NTRIP") && ntripAnswer == NtripAnswer::failWrite) {
    onError();
    return;
  }
  commands.append(text);
  if (name == QLatin1String("NTRIP")) {
    if (ntripAnswer == NtripAnswer::ack) reply(QStringLiteral("OV,NTRIP,ACK"));
    if (ntripAnswer == NtripAnswer::nack) reply(QStringLiteral("OV,NTRIP,NACK"));
  } else if (name == QLatin1String("GETSTR")) {
    const qsizetype count = sourceRows.size();
    for (qsizetype i = 0; i < count; ++i) {
      // The number sent belongs to the row, not to the sending order: three rows reversed go out
      // as 3, 2, 1, each with its own text.
      const qsizetype at = sourceReversed ? count - 1 - i : i;
      reply(QStringLiteral("OV,NTRIPSRT,0,%1,%2,%3").arg(count).arg(at + 1).arg(sourceRows[at]));
    }
  }
}

void ReceiverSimulator::sendErrorReport(qulonglong code1) {
  reply(QStringLiteral("OV,ECODE,19436.4,%1,0,27,0.00392,0.00638,0.00703,1").arg(code1));
}

QStringList ReceiverSimulator::writtenNamed(const QString& name) const {
  QStringList out;
  for (const QString& text : commands) {
    if (commandName(text) == name) out.append(text);
  }
  return out;
}

void ReceiverSimulator::reply(const QString& body) {
  const QString text = sentence(body) + QStringLiteral("\r\n");
  // Queued, so write returns before its reply is heard. The text is captured by value because the
  // local is gone by then, and with this as context Qt drops replies still pending when the
  // simulator is destroyed.
  QMetaObject::invokeMethod(
      this, [this, text] { chunks.add(text); }, Qt::QueuedConnection);
}

}  // namespace veyrun::emulator
