/*
 * Sorts message texts into normal, active and error by the marks they contain, and filters them by
 * prefix or content. The two directions test in different orders: "[bluetooth] ECODE" received is
 * an error, while "[bluetooth] ERRO" sent is normal.
 */
#include "ui/bluetooth/BluetoothMsg.h"

namespace veyrun {
namespace {

const QString gga = QStringLiteral("$GPGGA");
const QString satellites = QStringLiteral("#SATV");
const QString errorCode = QStringLiteral("ECODE");

}  // namespace

BluetoothMsgType receivedType(const QString& text) {
  if (text.contains(errorCode)) return BluetoothMsgType::error;
  if (text.contains(QLatin1String("OV"))) {
    return text.contains(QLatin1String("[bluetooth]")) ? BluetoothMsgType::normal
                                                       : BluetoothMsgType::active;
  }
  return BluetoothMsgType::normal;
}

BluetoothMsgType sentType(const QString& text) {
  if (text.contains(QLatin1String("[bluetooth]"))) return BluetoothMsgType::normal;
  if (text.contains(QLatin1String("ERRO"))) return BluetoothMsgType::error;
  return BluetoothMsgType::active;
}

bool MessageFilter::passes(const QString& text) const {
  // Once there is an include prefix it decides alone, and the exclude texts are not consulted.
  if (!includePrefixes.isEmpty()) {
    for (const QString& prefix : includePrefixes) {
      if (text.startsWith(prefix)) return true;
    }
    return false;
  }
  for (const QString& exclude : excludeTexts) {
    if (text.contains(exclude)) return false;
  }
  return true;
}

void MessageFilter::setGgaOnly(bool on) {
  // Removing first keeps a single entry when switched on twice.
  includePrefixes.removeAll(gga);
  if (on) includePrefixes.append(gga);
}

void MessageFilter::setHideGgaAndSatellites(bool on) {
  if (on) {
    excludeTexts.append(gga);
    excludeTexts.append(satellites);
    return;
  }
  // Removes every copy, so one switch-off undoes repeated switch-ons.
  excludeTexts.removeIf(
      [](const QString& text) { return text.startsWith(gga) || text.startsWith(satellites); });
}

void MessageFilter::setHideErrorCodes(bool on) {
  excludeTexts.removeAll(errorCode);
  if (on) excludeTexts.append(errorCode);
}

}  // namespace veyrun
