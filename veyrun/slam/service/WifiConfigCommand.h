#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "slam/service/BleError.h"

namespace veyrun {

// The network command of a scanner's provisioning service: "ssid=" + SSID + " passwd=" +
// password, as UTF-8. The scanner splits it at " passwd=" and ends it at a line break, so
// an SSID or password with CR, LF or NUL, or an SSID holding " passwd=", is refused;
// nothing else is changed.
class WifiConfigCommand {
 public:
  // The command, or unsafeCommand with a detail that holds no password.
  [[nodiscard]] static BleResult<WifiConfigCommand> make(QString ssid,
                                                         std::optional<QString> password);

  [[nodiscard]] QByteArray bytes() const;
  // The command with the whole password replaced by "***" (empty stays empty), for traces.
  [[nodiscard]] QString maskedText() const;

 private:
  WifiConfigCommand(QString ssid, QString password)
      : ssid(std::move(ssid)), password(std::move(password)) {}

  QString ssid;
  QString password;
};

}  // namespace veyrun
