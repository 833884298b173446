#include "ui/home/RelayProcess.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcessEnvironment>

#include <qcoro/qcoroprocess.h>

namespace veyrun {
namespace {
Q_LOGGING_CATEGORY(relayLog, "veyrun.ui.home.relay")
}

RelayProcess::RelayProcess(QObject* parent) : QObject(parent) {}

RelayProcess::~RelayProcess() {
  dropProcess();
}

QCoro::Task<Result<void, RelayError>> RelayProcess::start(RelayLaunch launch) {
  if (isRunning()) co_return failure(RelayError::running, QStringLiteral("a relay is running"));
  const QFileInfo program(launch.program);
  if (!program.isAbsolute() || !program.isFile() || !program.isExecutable()) {
    co_return failure(RelayError::notExecutable,
                      QStringLiteral("not an executable file: %1").arg(launch.program));
  }
  dropProcess();
  decoder.resetState();
  pendingLine.clear();
  portSeen = false;
  secret = launch.code;

  process = std::make_unique<QProcess>();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("STREAMHOP_SECRET"), launch.code);
  process->setProcessEnvironment(environment);
  process->setWorkingDirectory(launch.workingFolder);
  process->setProgram(program.absoluteFilePath());
  // Port 0: the relay binds 127.0.0.1 itself and tells us the port, so no other local
  // process can take a port we handed over.
  process->setArguments({QStringLiteral("-sn=") + launch.sn,
                         QStringLiteral("-protocol_connection_type=tcp"),
                         QStringLiteral("-protocol_local_port=0")});
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process->setStandardInputFile(QProcess::nullDevice());
  connect(process.get(), &QProcess::readyReadStandardOutput, this, &RelayProcess::readOutput);
  connect(process.get(), &QProcess::finished, this, &RelayProcess::onFinished);

  QPointer<RelayProcess> self(this);
  const bool started =
      co_await qCoro(process.get()).start(QIODevice::ReadOnly, launch.startTimeout);
  if (!self) co_return failure(RelayError::startFailed, QStringLiteral("cancelled"));
  if (!started) {
    const QString reason = process->errorString();
    dropProcess();
    co_return failure(RelayError::startFailed,
                      QStringLiteral("%1: %2").arg(program.absoluteFilePath(), reason));
  }
  qCInfo(relayLog) << "relay started:" << program.absoluteFilePath() << "sn" << launch.sn;
  co_return Result<void, RelayError>{};
}

void RelayProcess::kill() {
  if (!isRunning()) return;
  process->kill();
}

bool RelayProcess::isRunning() const {
  return process && process->state() != QProcess::NotRunning;
}

void RelayProcess::readOutput() {
  if (!process) return;
  // Decoded across reads, so a character split between two chunks survives; malformed
  // bytes become U+FFFD.
  const QString text = decoder(process->readAllStandardOutput());
  pendingLine += text;
  qsizetype end = 0;
  while ((end = pendingLine.indexOf(QLatin1Char('\n'))) >= 0) {
    const QString line = pendingLine.left(end).trimmed();
    pendingLine.remove(0, end + 1);
    echo(line);
    if (portSeen || !line.startsWith(QLatin1String(portLinePrefix))) continue;
    bool ok = false;
    const uint port = line.mid(qstrlen(portLinePrefix)).toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
      qCWarning(relayLog).noquote() << "relay printed a bad port line:" << line;
      continue;
    }
    portSeen = true;
    emit portReady(static_cast<quint16>(port));
  }
}

void RelayProcess::echo(QString line) const {
  // The relay masks the code itself; this keeps it out of our log whatever it prints.
  if (!secret.isEmpty()) line.replace(secret, QStringLiteral("***"));
  qCInfo(relayLog).noquote() << "relay:" << line;
}

void RelayProcess::onFinished(int exitCode, QProcess::ExitStatus exitStatus) {
  readOutput();
  if (!pendingLine.trimmed().isEmpty()) echo(pendingLine.trimmed());
  pendingLine.clear();
  const int status = exitStatus == QProcess::NormalExit ? exitCode : -1;
  qCInfo(relayLog) << "relay ended with status" << status;
  emit exited(status);
}

void RelayProcess::dropProcess() {
  if (!process) return;
  process->disconnect(this);
  if (process->state() != QProcess::NotRunning) {
    process->kill();
    // The object waits for the end on its own: no blocking wait on the UI thread.
    QProcess* dying = process.release();
    connect(dying, &QProcess::finished, dying, &QObject::deleteLater);
    return;
  }
  process.reset();
}

}  // namespace veyrun
