#pragma once

#include <QString>
#include <QStringList>

#include "tool/system/KeyedMachineId.h"

namespace veyrun {

// The id this computer presents to the device cloud as the desktop subscriber, the same at
// every start. As with the relay's identity, the OS machine id is not sent as it stands (the
// OS asks that it stay on the machine): a value keyed by it and this application is. Without
// a readable machine id, an id of our own is kept in a file, made on first use.
class PlatformDeviceId {
 public:
  // machineIdPaths: tried in order; storedIdPath: our own id file.
  PlatformDeviceId(QStringList machineIdPaths, QString storedIdPath);

  // "/etc/machine-id", then "/var/lib/dbus/machine-id"; the stored id under the user's
  // config folder.
  [[nodiscard]] static PlatformDeviceId forThisMachine();

  // A UUID text; never empty. When the id file cannot be written, a new id serves this run.
  [[nodiscard]] QString deviceId() const;

 private:
  QString storedIdPath;
  streamhop::KeyedMachineId id;
};

}  // namespace veyrun
