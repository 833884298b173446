/*
 * Turns a command's name into a builder function and runs that function on the command's body.
 * Each decoder is mostly a table filled in its constructor; the shared decode looks the name up
 * and passes on the builder's record or error. An unhandled name is a success holding null, which
 * callers must keep apart from a failure. GGADecoder replaces the table lookup with a match on the
 * end of the name.
 */
#include "kavo/rtk/core/decoder/Decoder.h"

#include "kavo/rtk/core/model/NmeaRecords.h"
#include "kavo/rtk/core/model/OrvelRecords.h"
#include "kavo/rtk/core/model/SatelliteInfo.h"

namespace kavo {
namespace {

// A builder from a record's fromArr.
template <class T>
Builder builderOf() {
  // T::fromArr's error passes through unchanged; a good record is moved into a shared const
  // object, so holders can share it without changing it.
  return [](const std::optional<Fields>& body) -> DecodeResult<InfoPtr> {
    auto record = T::fromArr(body);
    if (!record) return tl::unexpected(record.error());
    return std::make_shared<const T>(std::move(*record));
  };
}

// The satellite system comes from the sentence name, not from the body, so it is bound into the
// builder here.
Builder gsvBuilder(SatellitePositioningSystem system) {
  return [system](const std::optional<Fields>& body) -> DecodeResult<InfoPtr> {
    auto record = GSV::fromArr(body, system);
    if (!record) return tl::unexpected(record.error());
    return std::make_shared<const GSV>(std::move(*record));
  };
}

Builder buildAckInfo() {
  // The body is ignored, so this builder succeeds even without one.
  return [](const std::optional<Fields>&) -> DecodeResult<InfoPtr> {
    return std::make_shared<const AckInfo>();
  };
}

}  // namespace

DecodeResult<InfoPtr> Decoder::decode(const Command& command) const {
  const Builder* builder = getBuilder(command.name);
  if (!builder) return InfoPtr{};
  return (*builder)(command.body);
}

const Builder* Decoder::getBuilder(const QString& name) const {
  // find leaves the map untouched, and the pointer handed out stays good only as long as this
  // decoder lives.
  const auto it = builders.find(name);
  return it == builders.end() ? nullptr : &it->second;
}

OrvelDecoder::OrvelDecoder()
    : Decoder({{QStringLiteral("APN"), builderOf<ApnInfo>()},
               {QStringLiteral("COPS"), builderOf<MccMnc>()},
               {QStringLiteral("NTRIPSRT"), builderOf<MountPointInfo>()},
               {QStringLiteral("NTRIPMES"), builderOf<NTripInfo>()},
               {QStringLiteral("VER"), builderOf<VersionInfo>()},
               {QStringLiteral("ECODE"), builderOf<ErrorInfo>()},
               {QStringLiteral("ACK"), buildAckInfo()},
               {QStringLiteral("IMEI"), builderOf<IMEI>()},
               {QStringLiteral("IMSI"), builderOf<IMSI>()}}) {}

GSVDecoder::GSVDecoder()
    : Decoder({{QStringLiteral("GPGSV"), gsvBuilder(SatellitePositioningSystem::gps)},
               {QStringLiteral("GLGSV"), gsvBuilder(SatellitePositioningSystem::glonass)},
               {QStringLiteral("BDGSV"), gsvBuilder(SatellitePositioningSystem::bds)},
               {QStringLiteral("GAGSV"), gsvBuilder(SatellitePositioningSystem::unknown)}}) {}

GGADecoder::GGADecoder()
    : Decoder({{QStringLiteral("GPGGA"), builderOf<GPGGA>()},
               {QStringLiteral("GPGSA"), builderOf<Gpgsa>()},
               {QStringLiteral("GNGSA"), builderOf<Gpgsa>()}}) {}

// The table given to the constructor serves getBuilder only. Here "GNGGA" builds a GPGGA record
// although the table has no such name.
DecodeResult<InfoPtr> GGADecoder::decode(const Command& command) const {
  static const Builder gga = builderOf<GPGGA>();
  static const Builder gsa = builderOf<Gpgsa>();
  if (command.name.endsWith(QLatin1String("GGA"))) return gga(command.body);
  if (command.name.endsWith(QLatin1String("GSA"))) return gsa(command.body);
  return InfoPtr{};
}

GSTDecoder::GSTDecoder() : Decoder({{QStringLiteral("GPGST"), builderOf<GST>()}}) {}

SatelliteInfoDecoder::SatelliteInfoDecoder()
    : Decoder({{QStringLiteral("SATVIS2A"), builderOf<SatelliteInfo>()}}) {}

}  // namespace kavo
