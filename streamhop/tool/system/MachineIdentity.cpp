#include "tool/system/MachineIdentity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

namespace streamhop {
namespace {

// Names this application, so the identity differs from every other program's use of the id.
constexpr QByteArrayView applicationKey = "streamhop relay machine identity";

}  // namespace

MachineIdentity::MachineIdentity(QStringList machineIdPaths, QString storedIdPath, Console& console)
    : machineIdPaths(std::move(machineIdPaths)),
      storedIdPath(std::move(storedIdPath)),
      console(console) {}

MachineIdentity MachineIdentity::forThisMachine(Console& console) {
  const QString configFolder =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return MachineIdentity(
      {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")},
      QDir(configFolder).filePath(QStringLiteral("streamhop/MachineGuid_new")), console);
}

QString MachineIdentity::readTrimmed(const QString& path) const {
  QFile file(path);
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly)) {
    console.print({QStringLiteral("read %1:").arg(path), file.errorString()});
    return {};
  }
  const QByteArray text = file.read(4096);
  if (file.error() != QFileDevice::NoError) {
    console.print({QStringLiteral("read %1:").arg(path), file.errorString()});
    return {};
  }
  return QString::fromUtf8(text).trimmed();
}

QString MachineIdentity::fromMachineId(const QString& machineId) {
  QByteArray digest =
      QMessageAuthenticationCode::hash(applicationKey.toByteArray(), machineId.toUtf8(),
                                       QCryptographicHash::Sha256)
          .left(16);
  // Marked as a random (version 4) UUID, as the bits carry no other meaning.
  digest[6] = static_cast<char>((digest[6] & 0x0f) | 0x40);
  digest[8] = static_cast<char>((digest[8] & 0x3f) | 0x80);
  return QUuid::fromRfc4122(digest).toString(QUuid::WithoutBraces);
}

QString MachineIdentity::GetMachineGuid() const {
  for (const QString& path : machineIdPaths) {
    const QString machineId = readTrimmed(path);
    if (!machineId.isEmpty()) return fromMachineId(machineId);
  }
  const QString stored = readTrimmed(storedIdPath);
  if (!stored.isEmpty()) return stored;

  const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces);
  QDir().mkpath(QFileInfo(storedIdPath).absolutePath());
  QSaveFile file(storedIdPath);
  if (file.open(QIODevice::WriteOnly)) {
    file.write(fresh.toUtf8() + '\n');
    (void)file.commit();  // a failed store leaves the identity to this run, unreported
  }
  return fresh;
}

}  // namespace streamhop
