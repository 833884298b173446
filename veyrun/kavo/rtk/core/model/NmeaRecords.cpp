/*
 * Builds typed records from the comma-separated bodies of GGA, GSA, GSV and GST sentences. Each
 * fromArr first has need check the length, which makes the fixed indices after it valid, and then
 * parses field by field. Fields the receiver left blank mostly become empty optionals, while a few
 * counts and codes must be integers or the whole sentence fails. The toString methods print the
 * parsed values for the console.
 */
#include "kavo/rtk/core/model/NmeaRecords.h"

#include <cmath>

#include "kavo/rtk/core/model/FieldParse.h"

namespace kavo {
namespace {

using namespace fieldparse;

// "hhmmss.ss" to "hh:mm:ss.ss" when the field holds six digits, "." and two digits.
std::optional<QString> ggaTime(const std::optional<QString>& field) {
  if (!field) return std::nullopt;
  const QString& text = *field;
  const auto isDigit = [&](qsizetype i) {
    return text.at(i).unicode() >= u'0' && text.at(i).unicode() <= u'9';
  };
  // Nine characters are needed from start, so start + 8 stays inside the text.
  for (qsizetype start = 0; start + 9 <= text.size(); ++start) {
    bool matches =
        text.at(start + 6) == QLatin1Char('.') && isDigit(start + 7) && isDigit(start + 8);
    for (qsizetype i = 0; matches && i < 6; ++i) matches = isDigit(start + i);
    if (matches) {
      // "065638.00" becomes "06:56:38.00"; further decimals are kept, as mid(4) takes the rest.
      return text.left(2) + QLatin1Char(':') + text.mid(2, 2) + QLatin1Char(':') + text.mid(4);
    }
  }
  return std::nullopt;
}

// ddmm.mmmm (or dddmm.mmmm) to degrees; negative for the given hemisphere letter.
std::optional<double> degrees(const std::optional<QString>& field,
                              const std::optional<QString>& hemisphere, QLatin1String negative) {
  // A field without a decimal point, such as "2233", gives no position.
  if (!containsDecimal(field)) return std::nullopt;
  const auto value = real(field);
  if (!value) return std::nullopt;
  // The digits above the hundreds are whole degrees, the rest minutes: 2233.16980787 splits into
  // 22 and 33.16980787, and 22 + 33.16980787 / 60 is about 22.55283. The same split handles
  // three-digit degrees, as 11354.15 gives 113 and 54.15.
  const double whole = std::trunc(*value / 100);
  const double result = whole + (*value - 100 * whole) / 60;
  // A missing or different letter leaves the value positive.
  return hemisphere && *hemisphere == negative ? -result : result;
}

QString systemName(SatellitePositioningSystem system) {
  switch (system) {
    case SatellitePositioningSystem::gps:
      return QStringLiteral("gps");
    case SatellitePositioningSystem::glonass:
      return QStringLiteral("glonass");
    case SatellitePositioningSystem::bds:
      return QStringLiteral("bds");
    case SatellitePositioningSystem::unknown:
      // Leaves the switch, so unknown shares the final return with any value outside the
      // enumerators.
      break;
  }
  return QStringLiteral("unknown");
}

}  // namespace

DecodeResult<GPGGA> GPGGA::fromArr(const std::optional<Fields>& body) {
  // Field 10 is the last one read, hence 11; the fields after it are ignored and age is not set
  // here.
  const auto fields = need(body, 11, u"GGA");
  if (!fields) return tl::unexpected(fields.error());
  const Fields& f = **fields;
  GPGGA gga;
  gga.utc = ggaTime(f[0]);
  gga.latitude = degrees(f[1], f[2], QLatin1String("S"));
  gga.longitude = degrees(f[3], f[4], QLatin1String("W"));
  // Without a digit the quality keeps its default. "4" is converted, but "4x" has a digit and is
  // no integer, so the whole sentence fails.
  if (containsDigit(f[5])) {
    const auto quality = plainInt(f[5]);
    if (!quality) return veyrun::failure(DecodeError::notAnInteger, QStringLiteral("GGA quality"));
    gga.quality = gpsStateFromGga(*quality);
  }
  // Same rule as for the quality: blank leaves the count empty, a malformed number is an error.
  if (containsDigit(f[6])) {
    gga.sats = plainInt(f[6]);
    if (!gga.sats)
      return veyrun::failure(DecodeError::notAnInteger, QStringLiteral("GGA satellites"));
  }
  // Only the hdop needs a decimal point: "4.4" is taken and "4" is dropped, whereas the altitude
  // below accepts "22".
  if (containsDecimal(f[7])) gga.hdop = real(f[7]);
  gga.antennaAltitude = real(f[8]);
  gga.undulation = real(f[10]);
  return gga;
}

bool GPGGA::operator==(const GPGGA& other) const {
  return utc == other.utc && latitude == other.latitude && longitude == other.longitude &&
         quality == other.quality && sats == other.sats && hdop == other.hdop &&
         antennaAltitude == other.antennaAltitude && undulation == other.undulation &&
         age == other.age;
}

QString GPGGA::toString() const {
  // One arg call with all the texts fills the places in a single pass, so a "%1" inside a value is
  // not replaced again.
  return QStringLiteral(
             "GPGGA{utc: %1, latitude: %2, longitude: %3, quality: %4, sats: %5, "
             "hdop: %6, antennaAltitude: %7, undulation: %8}")
      .arg(show(utc), show(latitude), show(longitude), QString::number(int(quality)), show(sats),
           show(hdop), show(antennaAltitude), show(undulation));
}

DecodeResult<Gpgsa> Gpgsa::fromArr(const std::optional<Fields>& body) {
  const auto fields = need(body, 17, u"GSA");
  if (!fields) return tl::unexpected(fields.error());
  const Fields& f = **fields;
  Gpgsa gsa;
  gsa.modeType = f[0].value_or(QString());
  // Unlike the GGA quality, a bad number here or in the dilutions only leaves its member empty.
  gsa.modeValue = plainInt(f[1]);
  // Twelve satellite slots, fields 2 to 13. Blank slots are kept as empty texts, so the list has
  // 12 entries whatever the number of satellites used.
  for (qsizetype i = 2; i <= 13; ++i) gsa.prnIds.append(f[i].value_or(QString()));
  gsa.pdop = real(f[14]);
  gsa.hdop = real(f[15]);
  gsa.vdop = real(f[16]);
  return gsa;
}

QString Gpgsa::toString() const {
  // modeType and the ids are raw receiver text, so they too go in through one arg call.
  return QStringLiteral(
             "Gpgsa{modeType: %1, modeValue: %2, prnIds: [%3], pdop: %4, hdop: %5, "
             "vdop: %6}")
      .arg(modeType, show(modeValue), prnIds.join(QLatin1Char(',')), show(pdop), show(hdop),
           show(vdop));
}

DecodeResult<GSV> GSV::fromArr(const std::optional<Fields>& body,
                               SatellitePositioningSystem system) {
  const auto fields = need(body, 3, u"GSV");
  if (!fields) return tl::unexpected(fields.error());
  const Fields& f = **fields;
  const auto count = plainInt(f[0]);
  const auto number = plainInt(f[1]);
  const auto inView = plainInt(f[2]);
  // These three are required, unlike the satellite fields; a body with just them gives a record
  // without satellites.
  if (!count || !number || !inView) {
    return veyrun::failure(DecodeError::notAnInteger, QStringLiteral("GSV counts"));
  }
  GSV gsv;
  gsv.messageCount = *count;
  gsv.messageNumber = *number;
  gsv.system = system;
  gsv.satellitesInView = *inView;
  // Satellites come in groups of four from field 3 on. With 12 fields the groups at 3 and 7 are
  // complete; the one at 11 would need 15, so the leftover field is ignored.
  for (qsizetype group = 3; group + 4 <= f.size(); group += 4) {
    const auto elevation = plainInt(f[group + 1]);
    const auto azimuth = plainInt(f[group + 2]);
    // A satellite without a position in the sky is skipped, but one without a signal value stays
    // with an empty snr. The list can therefore be shorter than satellitesInView.
    if (!elevation || !azimuth) continue;
    gsv.satellites.append(Satellite{.prn = f[group].value_or(QString()),
                                    .elevation = elevation,
                                    .azimuth = azimuth,
                                    .snr = plainInt(f[group + 3])});
  }
  return gsv;
}

QString GSV::toString() const {
  return QStringLiteral(
             "GSV{messageCount: %1, messageNumber: %2, system: %3, "
             "satellitesInView: %4, satellites: %5}")
      .arg(messageCount)
      .arg(messageNumber)
      .arg(systemName(system))
      .arg(satellitesInView)
      .arg(satellites.size());
}

DecodeResult<GST> GST::fromArr(const std::optional<Fields>& body) {
  // Past this length check nothing fails: a number that does not parse is left empty.
  const auto fields = need(body, 8, u"GST");
  if (!fields) return tl::unexpected(fields.error());
  const Fields& f = **fields;
  GST gst;
  // Kept as received, not rewritten with colons as the GGA time is.
  gst.utc = f[0].value_or(QString());
  gst.rms = real(f[1]);
  gst.semiMajor = real(f[2]);
  gst.semiMinor = real(f[3]);
  gst.orientation = real(f[4]);
  gst.latitudeError = real(f[5]);
  gst.longitudeError = real(f[6]);
  gst.altitudeError = real(f[7]);
  return gst;
}

QString GST::toString() const {
  return QStringLiteral(
             "GST{utc: %1, rms: %2, semiMajor: %3, semiMinor: %4, orientation: %5, "
             "latitudeError: %6, longitudeError: %7, altitudeError: %8}")
      .arg(utc, show(rms), show(semiMajor), show(semiMinor), show(orientation), show(latitudeError),
           show(longitudeError), show(altitudeError));
}

}  // namespace kavo
