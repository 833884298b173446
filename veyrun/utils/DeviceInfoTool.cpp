/*
 * Derives the device id from the host name alone, so computers with the same name share an id and
 * a rename shows after a restart.
 */
#include "utils/DeviceInfoTool.h"

#include <QCryptographicHash>
#include <QSysInfo>

namespace veyrun {

QString DeviceInfoTool::getDeviceId() {
  static const QString id = QString::fromLatin1(
      QCryptographicHash::hash(QSysInfo::machineHostName().toUtf8(), QCryptographicHash::Md5)
          .toHex());
  return id;
}

std::optional<QJsonObject> DeviceInfoTool::read() {
  return std::nullopt;
}

}  // namespace veyrun
