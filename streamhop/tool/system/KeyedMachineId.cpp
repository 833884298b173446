/*
 * Produces a UUID text for this computer. value() tries the machine id files in order and turns
 * the first non-empty text into a keyed hash; failing that it returns the stored id, and failing
 * that it makes a random one and tries to store it. The result is not cached, so each call reads
 * the files again.
 */
#include "tool/system/KeyedMachineId.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

namespace streamhop {

KeyedMachineId::KeyedMachineId(QByteArray applicationKey, QStringList machineIdPaths,
                               QString storedIdPath, ReadProblem onReadProblem)
    : applicationKey(std::move(applicationKey)),
      machineIdPaths(std::move(machineIdPaths)),
      storedIdPath(std::move(storedIdPath)),
      onReadProblem(std::move(onReadProblem)) {}

QStringList KeyedMachineId::standardMachineIdPaths() {
  return {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")};
}

QString KeyedMachineId::userConfigFile(const QString& name) {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(name);
}

// Empty stands for a missing, unreadable or blank file alike, which lets value() move on to its
// next source. A missing file is not reported, since that is an expected case.
QString KeyedMachineId::readTrimmed(const QString& path) const {
  QFile file(path);
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly)) {
    if (onReadProblem) onReadProblem(path, file.errorString());
    return {};
  }
  const QByteArray text = file.read(4096);
  if (file.error() != QFileDevice::NoError) {
    if (onReadProblem) onReadProblem(path, file.errorString());
    return {};
  }
  return QString::fromUtf8(text).trimmed();
}

QString KeyedMachineId::fromMachineId(const QString& machineId) const {
  // HMAC-SHA-256 gives 32 bytes and a UUID holds 16, so the first half is used. The same key and
  // machine id give the same UUID each time.
  QByteArray digest = QMessageAuthenticationCode::hash(applicationKey, machineId.toUtf8(),
                                                       QCryptographicHash::Sha256)
                          .left(16);
  // Marked as a random (version 4) UUID, as the bits carry no other meaning.
  digest[6] = static_cast<char>((digest[6] & 0x0f) | 0x40);
  // The top two bits become 10, the RFC 4122 variant: 0xff turns into 0xbf and 0x00 into 0x80.
  digest[8] = static_cast<char>((digest[8] & 0x3f) | 0x80);
  return QUuid::fromRfc4122(digest).toString(QUuid::WithoutBraces);
}

KeyedMachineId::Id KeyedMachineId::value() const {
  for (const QString& path : machineIdPaths) {
    const QString machineId = readTrimmed(path);
    if (!machineId.isEmpty()) return {.text = fromMachineId(machineId)};
  }
  const QString stored = readTrimmed(storedIdPath);
  if (!stored.isEmpty()) return {.text = stored};

  const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces);
  QDir().mkpath(QFileInfo(storedIdPath).absolutePath());
  // QSaveFile writes a temporary file and puts it in place in commit(), so a failure part way
  // leaves no half-written id for the next start to read.
  QSaveFile file(storedIdPath);
  const bool kept =
      file.open(QIODevice::WriteOnly) && file.write(fresh.toUtf8() + '\n') >= 0 && file.commit();
  return {.text = fresh, .kept = kept};
}

}  // namespace streamhop
