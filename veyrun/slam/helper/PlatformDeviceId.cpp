/*
 * Gives this computer a lasting id text by handing the machine-id paths, a fallback file and a
 * fixed application key to KeyedMachineId, and logs what could not be read or kept.
 */
#include "slam/helper/PlatformDeviceId.h"

#include <QLoggingCategory>

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcDeviceId, "veyrun.live.mqtt")

// Names this application, so the id differs from the relay's and every other program's.
constexpr QByteArrayView applicationKey = "veyrun desktop device id";

}  // namespace

// The member storedIdPath is copied first, because the initializer of id then moves the parameter
// away; the member is still needed for the warning in deviceId().
PlatformDeviceId::PlatformDeviceId(QStringList machineIdPaths, QString storedIdPath)
    : storedIdPath(storedIdPath),
      id(applicationKey.toByteArray(), std::move(machineIdPaths), std::move(storedIdPath),
         [](const QString& path, const QString& reason) {
           qCWarning(lcDeviceId) << "cannot read" << path << reason;
         }) {}

PlatformDeviceId PlatformDeviceId::forThisMachine() {
  return PlatformDeviceId(
      streamhop::KeyedMachineId::standardMachineIdPaths(),
      streamhop::KeyedMachineId::userConfigFile(QStringLiteral("veyrun/DeviceId")));
}

QString PlatformDeviceId::deviceId() const {
  const streamhop::KeyedMachineId::Id value = id.value();
  if (!value.kept) {
    qCWarning(lcDeviceId) << "cannot keep the device id in" << storedIdPath
                          << "; a new one serves this run";
  }
  return value.text;
}

}  // namespace veyrun
