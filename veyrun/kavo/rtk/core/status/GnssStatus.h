#pragma once

#include <optional>

#include <QString>

#include "kavo/rtk/core/GpsState.h"
#include "kavo/rtk/core/model/NmeaRecords.h"

namespace kavo {

// The merged fix: position and quality from GGA, dilutions from GSA.
struct GnssStatus {
  std::optional<QString> utc;
  std::optional<double> latitude;
  std::optional<double> longitude;
  std::optional<GpsState> quality;
  std::optional<int> sats;
  std::optional<double> pdop;
  std::optional<double> hdop;
  std::optional<double> vdop;
  std::optional<double> age;
  std::optional<QString> stnId;

  // Takes the fix of a GGA and keeps the dilutions; the GGA's own hdop is not used.
  void updateWithGpgga(const GPGGA& gga);
  // Takes the dilutions of a GSA and keeps the rest.
  void updateWithGpgsa(const Gpgsa& gsa);
  bool operator==(const GnssStatus&) const = default;
};

}  // namespace kavo
