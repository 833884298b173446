/*
 * Turns four required integers into a settings record, makes changed copies of it and writes it as
 * a log text. The fields are optional although fromMap demands each key, because a record built
 * elsewhere may leave some unset.
 */
#include "slam/models/OptionalSettings.h"

namespace veyrun {
namespace {

QString flag(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

RecordResult<OptionalSettings> OptionalSettings::fromMap(const QJsonObject& json) {
  JsonReader reader(json);
  OptionalSettings settings;
  settings.usbMode = reader.requiredInt("usbMode");
  settings.workWithoutSdCard = reader.requiredInt("workWithoutSdCard");
  settings.workWithoutCamera = reader.requiredInt("workWithoutCamera");
  settings.logLocation = reader.requiredInt("logLocation");
  return reader.finish(settings);
}

// None means "keep", so a field that has a value cannot be made absent again through this method.
OptionalSettings OptionalSettings::copyWith(std::optional<qint64> usbModeValue,
                                            std::optional<qint64> workWithoutSdCardValue,
                                            std::optional<qint64> workWithoutCameraValue,
                                            std::optional<qint64> logLocationValue) const {
  // The values are matched to the fields by position and share one type, so a changed order would
  // still compile.
  return {usbModeValue ? usbModeValue : usbMode,
          workWithoutSdCardValue ? workWithoutSdCardValue : workWithoutSdCard,
          workWithoutCameraValue ? workWithoutCameraValue : workWithoutCamera,
          logLocationValue ? logLocationValue : logLocation};
}

QString OptionalSettings::toString() const {
  // An absent field reads like a non-zero one, as the scanner's own default table does.
  return QStringLiteral("{usb模式: %1, 检测SD卡: %2, 检测相机: %3, 日志存储: %4}")
      .arg(usbMode == 0 ? QStringLiteral("usb u盘") : QStringLiteral("usb-net"),
           flag(workWithoutSdCard == 0), flag(workWithoutCamera == 0),
           logLocation == 0 ? QStringLiteral("sd卡") : QStringLiteral("内部存储"));
}

}  // namespace veyrun
