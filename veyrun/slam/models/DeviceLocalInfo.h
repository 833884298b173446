#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "slam/models/DeviceLocalInfoBase.h"

namespace veyrun {

// The facts the app keeps locally about a first-generation scanner and uploads to the cloud.
struct DeviceLocalInfoFields {
  QString id{};  // the local record id
  QString sn{};
  QString deviceType{};  // the stored model word, e.g. "PELLAR"
  std::optional<QStringList> pellarCurrentX8{};
  std::optional<QString> pellarCurrent1126{};
  std::optional<QStringList> pellarCurrentMcu{};
  std::optional<qint64> pellarFirmwareVersion{};
  std::optional<double> workTime{};  // total work time
  std::optional<double> workTurn{};  // total head turns
  std::optional<double> latitude{};
  std::optional<double> longitude{};
};

class DeviceLocalInfo final : public DeviceLocalInfoBase {
 public:
  explicit DeviceLocalInfo(DeviceLocalInfoFields fields) : values(std::move(fields)) {}

  [[nodiscard]] const DeviceLocalInfoFields& fields() const { return values; }
  [[nodiscard]] QString id() const override { return values.id; }
  [[nodiscard]] QString sn() const override { return values.sn; }
  [[nodiscard]] QString deviceType() const override;
  [[nodiscard]] QJsonObject toMap() const override;

 private:
  DeviceLocalInfoFields values;
};

}  // namespace veyrun
