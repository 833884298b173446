#pragma once

#include <QString>
#include <QStringList>

#include "tool/logger/Console.h"
#include "tool/system/KeyedMachineId.h"

namespace streamhop {

// The text that identifies this computer to the broker, the same at every start.
// The OS machine id is not sent as it stands (the OS asks that it stay on the machine):
// an application-specific value keyed by it is. Without a readable machine id, an
// identity of our own is kept in a file, made on first use.
class MachineIdentity {
 public:
  // machineIdPaths: tried in order ("/etc/machine-id", "/var/lib/dbus/machine-id");
  // storedIdPath: our own identity file. Read errors are printed on console.
  MachineIdentity(QStringList machineIdPaths, QString storedIdPath, Console& console);

  // The machine's standard locations; the stored identity under the user's config folder.
  [[nodiscard]] static MachineIdentity forThisMachine(Console& console);

  // A UUID text; never empty. When the identity file cannot be written, the new identity
  // serves this run only.
  [[nodiscard]] QString GetMachineGuid() const;

 private:
  KeyedMachineId id;
};

}  // namespace streamhop
