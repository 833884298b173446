#include "slam/helper/PlatformDeviceId.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageAuthenticationCode>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcDeviceId, "veyrun.live.mqtt")

// Names this application, so the id differs from the relay's and every other program's.
constexpr QByteArrayView applicationKey = "veyrun desktop device id";

}  // namespace

PlatformDeviceId::PlatformDeviceId(QStringList machineIdPaths, QString storedIdPath)
    : machineIdPaths(std::move(machineIdPaths)), storedIdPath(std::move(storedIdPath)) {}

PlatformDeviceId PlatformDeviceId::forThisMachine() {
  const QString configFolder =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return PlatformDeviceId(
      {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")},
      QDir(configFolder).filePath(QStringLiteral("veyrun/DeviceId")));
}

QString PlatformDeviceId::readTrimmed(const QString& path) {
  QFile file(path);
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly)) {
    qCWarning(lcDeviceId) << "cannot read" << path << file.errorString();
    return {};
  }
  const QByteArray text = file.read(4096);
  if (file.error() != QFileDevice::NoError) {
    qCWarning(lcDeviceId) << "cannot read" << path << file.errorString();
    return {};
  }
  return QString::fromUtf8(text).trimmed();
}

QString PlatformDeviceId::fromMachineId(const QString& machineId) {
  QByteArray digest =
      QMessageAuthenticationCode::hash(applicationKey.toByteArray(), machineId.toUtf8(),
                                       QCryptographicHash::Sha256)
          .left(16);
  // Marked as a random (version 4) UUID, as the bits carry no other meaning.
  digest[6] = static_cast<char>((digest[6] & 0x0f) | 0x40);
  digest[8] = static_cast<char>((digest[8] & 0x3f) | 0x80);
  return QUuid::fromRfc4122(digest).toString(QUuid::WithoutBraces);
}

QString PlatformDeviceId::deviceId() const {
  for (const QString& path : machineIdPaths) {
    const QString machineId = readTrimmed(path);
    if (!machineId.isEmpty()) return fromMachineId(machineId);
  }
  const QString stored = readTrimmed(storedIdPath);
  if (!stored.isEmpty()) return stored;

  const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces);
  QDir().mkpath(QFileInfo(storedIdPath).absolutePath());
  QSaveFile file(storedIdPath);
  if (!file.open(QIODevice::WriteOnly) || file.write(fresh.toUtf8() + '\n') < 0 || !file.commit()) {
    qCWarning(lcDeviceId) << "cannot keep the device id in" << storedIdPath
                          << "; a new one serves this run";
  }
  return fresh;
}

}  // namespace veyrun
