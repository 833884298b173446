/*
 * Builds the fixed commands as plain values and maps decoded records back to the command name they
 * answer. Nothing is sent here: the manager adds prefix and checksum through toRtkCmd and matches
 * replies by the same names.
 */
#include "kavo/rtk/core/Commands.h"

#include "kavo/rtk/core/model/OrvelRecords.h"

namespace kavo::Commands {
namespace {
// No body at all, so the checksum mark follows the name directly, without a comma.
Command bare(const char* name) {
  return Command{.name = QString::fromLatin1(name), .body = std::nullopt};
}
}  // namespace

Command getApn() {
  return bare("APNGET");
}
Command getIMSI() {
  return bare("IMSIGET");
}
Command getIMEI() {
  return bare("IMEIGET");
}
Command getCCID() {
  return bare("CCIDGET");
}
Command getVersion() {
  return bare("GETVER");
}
Command getCops() {
  return bare("COPSGET");
}
Command upgrade() {
  return bare("UPGRADE");
}
Command testServer() {
  return bare("TSERVER");
}
Command recover() {
  return bare("ROVER");
}
Command getNTrip() {
  return bare("MNTRIPMES");
}

Command satelliteInfo(bool enable) {
  return Command{.name = QStringLiteral("SATEGSV"),
                 .body = fieldsOf({enable ? QStringLiteral("15") : QStringLiteral("0")})};
}

Command setPPK(const PPKInfo& info) {
  return Command{.name = QStringLiteral("SPPK"),
                 .body = fieldsOf({QStringLiteral("1"), QStringLiteral("200"), info.frequency,
                                   info.latitude, info.longitude, info.height})};
}

// The absent last field makes the text end in a comma after the password. consoleText masks field
// index 2, so this order and that index must change together.
Command setApn(const QString& apn, const QString& password, const QString& username) {
  // The receiver takes the user name before the password.
  return Command{.name = QStringLiteral("APNMES"),
                 .body = Fields{apn, username, password, std::nullopt}};
}

Command getMountPoint(const QString& host, const QString& port) {
  return Command{.name = QStringLiteral("GETSTR"), .body = fieldsOf({host, port})};
}

// The names must equal those of the builders above, because notifyCallbackData finds pending
// commands by name: an MccMnc gives "COPSGET", the name getCops() uses.
std::optional<QString> answeredCommand(const BaseInfo& record) {
  if (exactly<VersionInfo>(record)) return QStringLiteral("GETVER");
  if (exactly<ApnInfo>(record)) return QStringLiteral("APNGET");
  if (exactly<MccMnc>(record)) return QStringLiteral("COPSGET");
  if (exactly<IMEI>(record)) return QStringLiteral("IMEIGET");
  if (exactly<IMSI>(record)) return QStringLiteral("IMSIGET");
  if (exactly<MountPointList>(record)) return QStringLiteral("GETSTR");
  return std::nullopt;
}

}  // namespace kavo::Commands
