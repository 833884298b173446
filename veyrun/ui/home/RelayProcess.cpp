#include "ui/home/RelayProcess.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <qcoro/qcoroprocess.h>

namespace veyrun {
namespace {
Q_LOGGING_CATEGORY(relayLog, "veyrun.ui.home.relay")
}

RelayProcess::RelayProcess(QObject* parent) : QObject(parent) {}

RelayProcess::~RelayProcess() {
  dropProcess();
}

OwnedTask<Result<void, RelayError>> RelayProcess::start(RelayLaunch launch) {
  if (isRunning()) co_return failure(RelayError::running, QStringLiteral("a relay is running"));
  const QFileInfo program(launch.program);
  if (!program.isAbsolute() || !program.isFile() || !program.isExecutable()) {
    co_return failure(RelayError::notExecutable,
                      QStringLiteral("not an executable file: %1").arg(launch.program));
  }
  if (auto prepared = prepareWorkingFolder(launch.workingFolder); !prepared) {
    co_return tl::unexpected(prepared.error());
  }
  dropProcess();
  decoder.resetState();
  errorDecoder.resetState();
  pendingLine.clear();
  pendingError.clear();
  lastError.clear();
  lastOutput.clear();
  portSeen = false;
  usageSeen = false;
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
  process->setProcessChannelMode(QProcess::SeparateChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  // The relay goes with the app however the app ends, a kill -9 included: the kernel kills it
  // when the app's thread that started it ends. An app that ended before the request took
  // effect has a new parent by then.
  process->setChildProcessModifier([app = ::getpid()] {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != app) ::_exit(127);
  });
  connect(process.get(), &QProcess::readyReadStandardOutput, this, &RelayProcess::readOutput);
  connect(process.get(), &QProcess::readyReadStandardError, this, &RelayProcess::readErrors);
  connect(process.get(), &QProcess::finished, this, &RelayProcess::onFinished);
  const bool started =
      co_await qCoro(process.get()).start(QIODevice::ReadOnly, launch.startTimeout);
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
    if (const std::optional<RelayTrouble> trouble = relayTroubleOf(line)) {
      emit troubleChanged(*trouble);
      continue;
    }
    if (!line.isEmpty()) lastOutput = masked(line);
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

void RelayProcess::readErrors() {
  if (!process) return;
  pendingError += errorDecoder(process->readAllStandardError());
  qsizetype end = 0;
  while ((end = pendingError.indexOf(QLatin1Char('\n'))) >= 0) {
    const QString line = pendingError.left(end).trimmed();
    pendingError.remove(0, end + 1);
    keepError(line);
  }
}

QString RelayProcess::masked(QString line) const {
  // The relay masks the code itself; this keeps it out of our log whatever it prints.
  if (!secret.isEmpty()) line.replace(secret, QStringLiteral("***"));
  return line;
}

void RelayProcess::echo(const QString& line) const {
  qCInfo(relayLog).noquote() << "relay:" << masked(line);
}

void RelayProcess::keepError(const QString& line) {
  if (line.isEmpty()) return;
  echo(line);
  // A refused command line is followed by the usage text: the error is the line before it.
  if (line.startsWith(QLatin1String("Usage of "))) usageSeen = true;
  if (usageSeen) return;
  static const QRegularExpression timeStamp(
      QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2} "));
  lastError = masked(line).remove(timeStamp);
}

Result<void, RelayError> RelayProcess::prepareWorkingFolder(const QString& folder) {
  const QDir dir(folder);
  if (folder.isEmpty() || !QDir().mkpath(folder)) {
    return failure(RelayError::noWorkingFolder,
                   QStringLiteral("cannot create the relay's folder %1").arg(folder));
  }
  const QString config = dir.filePath(QStringLiteral("config.yaml"));
  if (QFileInfo::exists(config)) return {};
  // The relay may save the link code into it later.
  QFile empty(config);
  if (!empty.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
      !empty.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
    return failure(RelayError::noWorkingFolder,
                   QStringLiteral("cannot create %1: %2").arg(config, empty.errorString()));
  }
  return {};
}

void RelayProcess::onFinished(int exitCode, QProcess::ExitStatus exitStatus) {
  readOutput();
  readErrors();
  if (!pendingLine.trimmed().isEmpty()) echo(pendingLine.trimmed());
  pendingLine.clear();
  keepError(pendingError.trimmed());
  pendingError.clear();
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
