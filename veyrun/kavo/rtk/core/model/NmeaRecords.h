#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "kavo/rtk/core/Command.h"
#include "kavo/rtk/core/GpsState.h"
#include "kavo/rtk/core/model/BaseInfo.h"

namespace kavo {

enum class SatellitePositioningSystem { gps, glonass, bds, unknown };

// One satellite in view; only the number of entries of a list is used by the system.
struct Satellite {
  QString prn;
  std::optional<int> elevation;
  std::optional<int> azimuth;
  std::optional<int> snr;
  bool operator==(const Satellite&) const = default;
};

// A GGA sentence of any talker: the fix.
class GPGGA final : public BaseInfo {
 public:
  std::optional<QString> utc;       // "hh:mm:ss.ss"
  std::optional<double> latitude;   // degrees, negative south
  std::optional<double> longitude;  // degrees, negative west
  GpsState quality = GpsState::unavailable;
  std::optional<int> sats;
  std::optional<double> hdop;
  std::optional<double> antennaAltitude;
  std::optional<double> undulation;
  // Never filled from the sentence.
  std::optional<double> age;
  std::optional<QString> stnId;

  [[nodiscard]] static DecodeResult<GPGGA> fromArr(const std::optional<Fields>& body);
  [[nodiscard]] QString toString() const override;
  bool operator==(const GPGGA& other) const;
};

// A GSA sentence: the dilutions and the satellites used.
class Gpgsa final : public BaseInfo {
 public:
  QString modeType;
  std::optional<int> modeValue;
  QStringList prnIds;  // twelve texts, empty where absent
  std::optional<double> pdop;
  std::optional<double> hdop;
  std::optional<double> vdop;

  [[nodiscard]] static DecodeResult<Gpgsa> fromArr(const std::optional<Fields>& body);
  [[nodiscard]] QString toString() const override;
  bool operator==(const Gpgsa&) const = default;
};

// A GSV sentence of one system: one message of a cycle listing the satellites in view.
class GSV final : public BaseInfo {
 public:
  int messageCount = 0;
  int messageNumber = 0;
  SatellitePositioningSystem system = SatellitePositioningSystem::unknown;
  int satellitesInView = 0;
  QList<Satellite> satellites;

  [[nodiscard]] static DecodeResult<GSV> fromArr(const std::optional<Fields>& body,
                                                 SatellitePositioningSystem system);
  [[nodiscard]] QString toString() const override;
  bool operator==(const GSV&) const = default;
};

// A GST sentence: the position error statistics.
class GST final : public BaseInfo {
 public:
  QString utc;
  std::optional<double> rms;
  std::optional<double> semiMajor;
  std::optional<double> semiMinor;
  std::optional<double> orientation;
  std::optional<double> latitudeError;
  std::optional<double> longitudeError;
  std::optional<double> altitudeError;

  [[nodiscard]] static DecodeResult<GST> fromArr(const std::optional<Fields>& body);
  [[nodiscard]] QString toString() const override;
  bool operator==(const GST&) const = default;
};

}  // namespace kavo
