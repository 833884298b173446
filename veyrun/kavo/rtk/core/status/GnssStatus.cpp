/*
 * Copies absent values as well, so each record replaces its whole group and no older reading
 * survives in it.
 */
#include "kavo/rtk/core/status/GnssStatus.h"

namespace kavo {

void GnssStatus::updateWithGpgga(const GPGGA& gga) {
  utc = gga.utc;
  latitude = gga.latitude;
  longitude = gga.longitude;
  quality = gga.quality;
  sats = gga.sats;
  age = gga.age;
  stnId = gga.stnId;
}

void GnssStatus::updateWithGpgsa(const Gpgsa& gsa) {
  pdop = gsa.pdop;
  hdop = gsa.hdop;
  vdop = gsa.vdop;
}

}  // namespace kavo
