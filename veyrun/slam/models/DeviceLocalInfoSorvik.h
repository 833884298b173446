#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "slam/models/DeviceLocalInfoBase.h"

namespace veyrun {

// The facts the app keeps locally about a second-generation scanner and uploads to the cloud.
struct DeviceLocalInfoSorvikFields {
  QString id{};  // the local record id
  QString sn{};
  std::optional<QStringList> sorvikCurrentRk{};
  std::optional<QStringList> sorvikCurrentFpga{};
  std::optional<QStringList> sorvikCurrentMcu{};
  std::optional<qint64> sorvikFirmwareVersion{};
  std::optional<double> workTime{};  // total work time
  std::optional<double> workTurn{};  // total head turns
  std::optional<double> latitude{};
  std::optional<double> longitude{};
};

class DeviceLocalInfoSorvik final : public DeviceLocalInfoBase {
 public:
  explicit DeviceLocalInfoSorvik(DeviceLocalInfoSorvikFields fields) : values(std::move(fields)) {}

  [[nodiscard]] const DeviceLocalInfoSorvikFields& fields() const { return values; }
  [[nodiscard]] QString id() const override { return values.id; }
  [[nodiscard]] QString sn() const override { return values.sn; }
  [[nodiscard]] QString deviceType() const override;
  [[nodiscard]] QJsonObject toMap() const override;

 private:
  DeviceLocalInfoSorvikFields values;
};

}  // namespace veyrun
