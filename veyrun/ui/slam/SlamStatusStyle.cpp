/*
 * Maps readings to colours, picture paths and unit labels, without keeping any state. The
 * threshold functions test their limits in order and the first match decides, so the order of the
 * tests is part of the result.
 */
#include "ui/slam/SlamStatusStyle.h"

namespace veyrun {
namespace {

QColor statusWhiteAt(double opacity) {
  QColor color(Qt::white);
  color.setAlphaF(float(opacity));
  return color;
}

}  // namespace

double SlamStatusStyle::usedPercent(qint64 totalBytes, qint64 freeBytes) {
  // Also keeps the division below from a zero total.
  if (totalBytes <= 0 || totalBytes < freeBytes) return 0;
  const double used = 1.0 - double(freeBytes) / double(totalBytes);
  // With 100 bytes in total and 98 free, 0.02 is raised to 0.05; a wholly free storage gives 0.05
  // too.
  return used < 0.05 ? 0.05 : used;
}

QColor SlamStatusStyle::percentColor(double used) {
  // The limits belong to the higher step: exactly 0.9 is already alert, exactly 0.8 warning.
  if (used >= 0.9) return QColor::fromRgba(alert);
  if (used >= 0.8) return QColor::fromRgba(warning);
  return statusWhiteAt(0.9);
}

QColor SlamStatusStyle::batteryColor(int percent) {
  // Here a high value is the good one: 80 is white, 79 and 20 are warning, 19 is alert.
  if (percent >= 80) return statusWhiteAt(0.9);
  if (percent >= 20) return QColor::fromRgba(warning);
  return QColor::fromRgba(alert);
}

QColor SlamStatusStyle::temperatureColor(int degrees) {
  // The limits belong to the lower step: 80 is still amber and 60 still the working colour.
  if (degrees > 80) return QColor::fromRgba(redAccent);
  if (degrees > 60) return QColor::fromRgba(amber);
  return QColor::fromRgba(working);
}

QColor SlamStatusStyle::workStateColor(std::optional<DeviceState> state) {
  // No state compares unequal to Working and so takes the alert colour.
  return state == DeviceState::Working ? QColor::fromRgba(working) : QColor::fromRgba(alert);
}

QColor SlamStatusStyle::rtkColor(std::optional<kavo::GpsState> quality) {
  return quality == kavo::GpsState::fixedSolution ? QColor::fromRgba(greenAccent)
                                                  : QColor(Qt::white);
}

QColor SlamStatusStyle::rtkNameColor(std::optional<kavo::GpsState> quality) {
  if (!quality || *quality == kavo::GpsState::unavailable) return statusWhiteAt(0.54);
  return rtkColor(quality);
}

QString SlamStatusStyle::getBattery(BatteryStage stage) {
  switch (stage) {
    case BatteryStage::high:
      return QStringLiteral("images/battery_high.png");
    case BatteryStage::mid:
      return QStringLiteral("images/battery_mid.png");
    case BatteryStage::low:
      // Leaves the switch for the return below, which also gives every path a result.
      break;
  }
  return QStringLiteral("images/battery_low.png");
}

QString SlamStatusStyle::unitText(DataSizeUnit unit) {
  switch (unit) {
    case DataSizeUnit::Byte:
      return QStringLiteral("B");
    case DataSizeUnit::KiB:
      return QStringLiteral("KB");
    case DataSizeUnit::MiB:
      return QStringLiteral("MB");
    case DataSizeUnit::GiB:
      return QStringLiteral("GB");
    case DataSizeUnit::TiB:
      return QStringLiteral("TB");
    case DataSizeUnit::PiB:
      return QStringLiteral("PB");
    case DataSizeUnit::EiB:
      break;
  }
  return QStringLiteral("EB");
}

}  // namespace veyrun
