/*
 * Turns a battery report into a record with volts and amperes, and prints that record for logs.
 * Electrical readings pass through convertVoltage and from there through convertCommon, so they
 * share one rounding rule; the other numbers are kept as they come.
 */
#include "slam/models/Battery.h"

#include "slam/models/DecimalRounding.h"
#include "slam/models/RecordText.h"

namespace veyrun {

// For example 12346 becomes 12.346 and then 12.35. The sign is kept, so -1504 gives -1.5.
double convertVoltage(double thousandths) {
  // Divide, not multiply by 0.001: the quotient then reads as the decimal the scanner meant.
  return convertCommon(thousandths / 1000);
}

double convertCommon(double value) {
  return roundHalfAwayFromZero(value, 2);
}

RecordResult<Battery> Battery::fromMap(const QJsonObject& json) {
  JsonReader in(json);
  Battery battery;
  battery.appVersion = in.number("app_version");
  battery.sn = in.text("sn");
  battery.cycleCount = in.number("cycle_count");
  battery.temperature = in.number("temperature");
  battery.voltage = convertVoltage(in.number("voltage"));
  battery.batteryVol1 = convertVoltage(in.number("battery_vol_1"));
  battery.batteryVol2 = convertVoltage(in.number("battery_vol_2"));
  battery.batteryVol3 = convertVoltage(in.number("battery_vol_3"));
  // The current arrives in thousandths as well, so the voltage conversion fits it.
  battery.current = convertVoltage(in.number("current"));
  battery.rsoc = in.number("rsoc");
  battery.remainCapacity = in.number("remain_capacity");
  battery.fullChargeCapacity = in.number("full_charge_capacity");
  battery.safetyStatus = BatterySafeStatus::fromInt(in.requiredInt("safety_status"));
  (void)in.number("other_status");
  (void)in.number("power_status");
  return in.finish(std::move(battery));
}

QString Battery::toString() const {
  using recordText::number;
  using recordText::real;
  // The first arg call fills %1 to %9 and the second the lowest ones left, %10 to %13, so the
  // values must stay in placeholder order.
  return QStringLiteral(
             "Battery{appVersion: %1, sn: %2, cycleCount: %3, temperature: %4, voltage: %5, "
             "batteryVol1: %6, batteryVol2: %7, batteryVol3: %8, current: %9, rsoc: %10, "
             "remainCapacity: %11, fullChargeCapacity: %12, safetyStatus: %13}")
      .arg(number(appVersion), sn, number(cycleCount), number(temperature), real(voltage),
           real(batteryVol1), real(batteryVol2), real(batteryVol3), real(current))
      .arg(number(rsoc), number(remainCapacity), number(fullChargeCapacity),
           safetyStatus.toString());
}

}  // namespace veyrun
