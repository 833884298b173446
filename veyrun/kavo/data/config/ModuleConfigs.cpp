/*
 * Reads and writes small module settings directly in the preference store. Getters supply a
 * default for an absent key, and setters compare with the getter first, so an unchanged value is
 * neither stored nor announced. Setters store before they announce, so a listener that reads back
 * sees the new value.
 */
#include "kavo/data/config/ModuleConfigs.h"

#include <cmath>

namespace kavo {
namespace {
const QString ttsEnabledKey = QStringLiteral("config_tts_enabled");
const QString firstConnectKey = QStringLiteral("config_first_connect_device");
const QString showWindowKey = QStringLiteral("config_show_status_window");
const QString expandWindowKey = QStringLiteral("config_status_window_expand");
const QString deviceHeightKey = QStringLiteral("config_device_info.device_height");
const QString lastPointKey = QStringLiteral("config_static_base.last_point_id");
}  // namespace

bool TtsConfig::isOn() const {
  return prefs.boolean(ttsEnabledKey).value_or(true);
}

bool ConnectionConfig::isFirstConnect() const {
  return prefs.boolean(firstConnectKey).value_or(true);
}

void ConnectionConfig::setFirstConnect(bool value) {
  // With nothing stored the getter gives true, so the first call with false stores and announces;
  // later calls stop here.
  if (value || !isFirstConnect()) return;
  prefs.setBoolean(firstConnectKey, false);
  announce();
}

bool StatusFloatingWindowConfig::isShow() const {
  return prefs.boolean(showWindowKey).value_or(false);
}

void StatusFloatingWindowConfig::setShow(bool value) {
  // The default takes part in the comparison: setShow(false) on an absent key leaves it absent,
  // whereas setExpand(false) would store, since its default is true.
  if (value == isShow()) return;
  prefs.setBoolean(showWindowKey, value);
  announce();
}

bool StatusFloatingWindowConfig::isExpand() const {
  return prefs.boolean(expandWindowKey).value_or(true);
}

void StatusFloatingWindowConfig::setExpand(bool value) {
  if (value == isExpand()) return;
  prefs.setBoolean(expandWindowKey, value);
  announce();
}

double DeviceInfoConfig::deviceHeight() const {
  return prefs.number(deviceHeightKey).value_or(0.0);
}

void DeviceInfoConfig::setDeviceHeight(double value) {
  // NaN equals nothing, itself included, so it always counts as a change.
  if (!std::isnan(value) && value == deviceHeight()) return;
  prefs.setNumber(deviceHeightKey, value);
  announce();
}

QString StaticBaseConfig::lastPointId() const {
  return prefs.text(lastPointKey).value_or(QString());
}

void StaticBaseConfig::setLastPointId(const QString& value) {
  if (value == lastPointId()) return;
  prefs.setText(lastPointKey, value);
  announce();
}

}  // namespace kavo
