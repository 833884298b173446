/*
 * Keeps a Python child process and turns its standard output into lines. countLines(), waitLine(),
 * lines() and log() all go through collect(), which moves the available output into received.
 * Lines are not used up by reading, so counts cover the whole life of the object. command() needs
 * the process that start() creates.
 */
#include "support/ScannerPeer.h"

#include "BuildPath.h"
#include "support/Waits.h"

namespace streamhop::test {

ScannerPeer::ScannerPeer(quint16 brokerPort, QString sn, QString code, QStringList extraArguments)
    : arguments(QStringList{QString(STREAMHOP_SCANNER_PEER), QStringLiteral("--port"),
                            QString::number(brokerPort), QStringLiteral("--sn"), sn,
                            QStringLiteral("--code"), code} +
                extraArguments) {}

ScannerPeer::~ScannerPeer() {
  if (!process) return;
  // End of input gives the peer a chance to exit by itself; kill() follows only when it has not
  // done so in time.
  process->closeWriteChannel();
  if (!process->waitForFinished(veyrun_test::scaledMs(3000))) {
    process->kill();
    process->waitForFinished(veyrun_test::scaledMs(3000));
  }
}

bool ScannerPeer::start() {
  process = std::make_unique<QProcess>();
  process->start(QStringLiteral(STREAMHOP_PYTHON), arguments);
  if (!process->waitForStarted(veyrun_test::scaledMs(5000))) return false;
  return !waitLine(QStringLiteral("ready")).isEmpty();
}

void ScannerPeer::command(const QString& line) {
  process->write((line + '\n').toUtf8());
}

void ScannerPeer::collect() {
  if (!process) return;
  partial += process->readAllStandardOutput();
  errors += QString::fromUtf8(process->readAllStandardError());
  qsizetype end = -1;
  // Bytes after the last newline wait in partial: "rea" followed by "dy\nx" gives the line "ready"
  // and leaves "x".
  while ((end = partial.indexOf('\n')) >= 0) {
    received << QString::fromUtf8(partial.left(end));
    partial.remove(0, end + 1);
  }
}

int ScannerPeer::countLines(const QString& prefix) {
  collect();
  int count = 0;
  for (const QString& line : received) count += line.startsWith(prefix);
  return count;
}

QString ScannerPeer::waitLine(const QString& prefix, int count, std::chrono::milliseconds limit) {
  // Earlier lines count too, so waiting for one more takes the present count plus one.
  if (!waitUntil([&] { return countLines(prefix) >= count; }, limit)) return {};
  for (auto line = received.crbegin(); line != received.crend(); ++line)
    if (line->startsWith(prefix)) return *line;
  return {};
}

QStringList ScannerPeer::lines() {
  collect();
  return received;
}

QString ScannerPeer::log() {
  collect();
  return received.join('\n') + QStringLiteral("\n--- stderr ---\n") + errors;
}

}  // namespace streamhop::test
