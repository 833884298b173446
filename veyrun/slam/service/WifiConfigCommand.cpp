/*
 * Checks name and password in make, the one public way to an instance, so bytes and maskedText can
 * join the parts without checking again.
 */
#include "slam/service/WifiConfigCommand.h"

namespace veyrun {
namespace {

// The leading blank counts: the name "passwd=x" is accepted, "a passwd=x" is refused.
const QString passwordKey = QStringLiteral(" passwd=");

bool breaksLine(const QString& text) {
  return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(u'\0'));
}

}  // namespace

BleResult<WifiConfigCommand> WifiConfigCommand::make(QString ssid,
                                                     std::optional<QString> password) {
  if (breaksLine(ssid)) {
    return failure(BleErrorCode::unsafeCommand,
                   QStringLiteral("the network name holds a line break or NUL"));
  }
  if (ssid.contains(passwordKey)) {
    return failure(BleErrorCode::unsafeCommand,
                   QStringLiteral("the network name holds \" passwd=\""));
  }
  if (password && breaksLine(*password)) {
    return failure(BleErrorCode::unsafeCommand,
                   QStringLiteral("the password holds a line break or NUL"));
  }
  // No password and an empty one give the same command: for the name "Lab" it is "ssid=Lab
  // passwd=".
  return WifiConfigCommand(std::move(ssid), password.value_or(QString()));
}

QByteArray WifiConfigCommand::bytes() const {
  return (QStringLiteral("ssid=") + ssid + passwordKey + password).toUtf8();
}

// The three stars do not depend on the password's length, so a trace does not show it.
QString WifiConfigCommand::maskedText() const {
  return QStringLiteral("ssid=") + ssid + passwordKey +
         (password.isEmpty() ? QString() : QStringLiteral("***"));
}

}  // namespace veyrun
