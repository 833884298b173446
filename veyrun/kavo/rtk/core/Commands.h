#pragma once

#include <QString>

#include <optional>

#include "kavo/rtk/core/Command.h"
#include "kavo/rtk/core/model/BaseInfo.h"

namespace kavo {

// Static-station recording settings; the command writes "1" and "200" in place of the first
// two texts, whatever they hold.
struct PPKInfo {
  QString first;
  QString second;
  QString frequency;
  QString latitude;
  QString longitude;
  QString height;
};

// Builders of the fixed maker commands.
namespace Commands {
[[nodiscard]] Command getApn();
[[nodiscard]] Command getIMSI();
[[nodiscard]] Command getIMEI();
[[nodiscard]] Command getCCID();
[[nodiscard]] Command getVersion();
[[nodiscard]] Command getCops();
[[nodiscard]] Command upgrade();
[[nodiscard]] Command testServer();
[[nodiscard]] Command recover();
[[nodiscard]] Command getNTrip();
// "15" (all four systems) when enabled, "0" when not.
[[nodiscard]] Command satelliteInfo(bool enable);
[[nodiscard]] Command setPPK(const PPKInfo& info);
[[nodiscard]] Command setApn(const QString& apn, const QString& password, const QString& username);
[[nodiscard]] Command getMountPoint(const QString& host, const QString& port);

// The command a data record answers ("GETVER" for a VersionInfo, ...); none for records that
// answer no command.
[[nodiscard]] std::optional<QString> answeredCommand(const BaseInfo& record);
}  // namespace Commands

}  // namespace kavo
