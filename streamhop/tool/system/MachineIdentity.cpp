#include "tool/system/MachineIdentity.h"

namespace streamhop {
namespace {

// Names this application, so the identity differs from every other program's use of the id.
constexpr QByteArrayView applicationKey = "streamhop relay machine identity";

}  // namespace

MachineIdentity::MachineIdentity(QStringList machineIdPaths, QString storedIdPath, Console& console)
    : id(applicationKey.toByteArray(), std::move(machineIdPaths), std::move(storedIdPath),
         [&console](const QString& path, const QString& reason) {
           console.print({QStringLiteral("read %1:").arg(path), reason});
         }) {}

MachineIdentity MachineIdentity::forThisMachine(Console& console) {
  return MachineIdentity(
      KeyedMachineId::standardMachineIdPaths(),
      KeyedMachineId::userConfigFile(QStringLiteral("streamhop/MachineGuid_new")), console);
}

QString MachineIdentity::GetMachineGuid() const {
  // A failed store leaves the identity to this run, unreported.
  return id.value().text;
}

}  // namespace streamhop
