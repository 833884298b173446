// Prints, one JSON object a line, what the receiver protocol makes of each text of a fixture
// file, and the wire texts of the fixed commands, for the independent decoders to check.
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "kavo/rtk/core/Commands.h"
#include "kavo/rtk/core/ReceiveAssembly.h"
#include "kavo/rtk/core/RtkFraming.h"
#include "kavo/rtk/core/decoder/DecodeManager.h"
#include "kavo/rtk/core/model/NmeaRecords.h"
#include "kavo/rtk/core/model/OrvelRecords.h"
#include "kavo/rtk/core/model/SatelliteInfo.h"

namespace {

using namespace kavo;

// An empty optional becomes JSON null and not a missing key, so records of one type print the same
// keys whatever the receiver left blank.
QJsonValue optional(const std::optional<QString>& text) {
  return text ? QJsonValue(*text) : QJsonValue();
}
QJsonValue optional(const std::optional<double>& value) {
  return value ? QJsonValue(*value) : QJsonValue();
}
QJsonValue optional(const std::optional<int>& value) {
  return value ? QJsonValue(*value) : QJsonValue();
}

// The decoders read these strings, so they must stay the same if an enumerator is renamed. With no
// default, a compiler can warn about an enumerator left without a name.
const char* stateName(GpsState state) {
  switch (state) {
    case GpsState::unavailable:
      return "unavailable";
    case GpsState::single:
      return "single";
    case GpsState::pseudoRange:
      return "pseudoRange";
    case GpsState::fixedSolution:
      return "fixedSolution";
    case GpsState::floatSolution:
      return "floatSolution";
    case GpsState::inertialPositioning:
      return "inertialPositioning";
    case GpsState::fixedPosition:
      return "fixedPosition";
  }
  return "?";
}

// Returns at the first type that `exactly` matches. A type without a branch comes out as "other"
// with its toString() text, so it still shows in the dump.
QJsonObject recordJson(const BaseInfo& info) {
  if (const auto* gga = exactly<GPGGA>(info)) {
    return {{"type", "GGA"},
            {"utc", optional(gga->utc)},
            {"latitude", optional(gga->latitude)},
            {"longitude", optional(gga->longitude)},
            {"quality", stateName(gga->quality)},
            {"sats", optional(gga->sats)},
            {"hdop", optional(gga->hdop)},
            {"altitude", optional(gga->antennaAltitude)},
            {"undulation", optional(gga->undulation)}};
  }
  if (const auto* gsa = exactly<Gpgsa>(info)) {
    return {{"type", "GSA"},
            {"modeType", gsa->modeType},
            {"modeValue", optional(gsa->modeValue)},
            {"prnIds", QJsonArray::fromStringList(gsa->prnIds)},
            {"pdop", optional(gsa->pdop)},
            {"hdop", optional(gsa->hdop)},
            {"vdop", optional(gsa->vdop)}};
  }
  if (const auto* gst = exactly<GST>(info)) {
    // The values have no names in the output, so their order here is what a decoder must match;
    // null keeps the place of a blank one.
    return {{"type", "GST"},
            {"utc", gst->utc},
            {"values",
             QJsonArray{optional(gst->rms), optional(gst->semiMajor), optional(gst->semiMinor),
                        optional(gst->orientation), optional(gst->latitudeError),
                        optional(gst->longitudeError), optional(gst->altitudeError)}}};
  }
  if (const auto* gsv = exactly<GSV>(info)) {
    QJsonArray satellites;
    for (const auto& satellite : gsv->satellites) {
      satellites.append(QJsonArray{satellite.prn, optional(satellite.elevation),
                                   optional(satellite.azimuth), optional(satellite.snr)});
    }
    return {{"type", "GSV"},
            {"messageCount", gsv->messageCount},
            {"messageNumber", gsv->messageNumber},
            {"satellitesInView", gsv->satellitesInView},
            {"satellites", satellites}};
  }
  if (const auto* visible = exactly<SatelliteInfo>(info)) {
    // A count of -1 means the record holds no satellite list at all, while 0 means a list that is
    // present but empty.
    return {{"type", "SATVIS2A"},
            {"system", visible->system},
            {"count", visible->count},
            {"satellites", visible->satellites ? int(visible->satellites->size()) : -1}};
  }
  return {{"type", "other"}, {"text", info.toString()}};
}

// Uses a fresh assembly for each text, so nothing left from an earlier line can affect it.
// Accepted means the assembly gave back exactly one piece equal to the whole text: a wrong
// checksum gives no piece and two sentences give two, and both print just the text and false.
QJsonObject describe(const QString& text) {
  ReceiveAssembly assembly;
  const QStringList pieces = assembly.feed(text);
  QJsonObject out{{"text", text}, {"accepted", pieces == QStringList{text}}};
  if (pieces != QStringList{text}) return out;
  InfoPtr record;
  // A leading "#" marks a board log, which has no command name or acknowledgement. `record` stays
  // null when nothing could be decoded, and its key is then left out.
  if (text.startsWith(QLatin1Char('#'))) {
    const auto message = decodeToMessage(text);
    if (message) record = message->info;
  } else if (const auto command = decodeToCommand(text)) {
    out["name"] = command->name;
    out["ack"] = isAck(*command);
    record = DecodeManager::instance().tryDecode(*command);
  }
  if (record) out["record"] = recordJson(*record);
  return out;
}

// Compact JSON holds no line breaks and puts() adds one, which keeps the output at one object a
// line.
void print(const QJsonObject& object) {
  std::puts(QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fputs("usage: kavo_rtk_fixture_dump FIXTURE\n", stderr);
    return 2;
  }
  QFile fixture(QString::fromLocal8Bit(argv[1]));
  if (!fixture.open(QIODevice::ReadOnly)) {
    std::fputs("cannot read the fixture\n", stderr);
    return 2;
  }
  // Latin-1 turns each byte into one character, so no byte is merged or replaced before the
  // checksum is taken.
  const QStringList lines = QString::fromLatin1(fixture.readAll()).split(QLatin1Char('\n'));
  for (const QString& line : lines) {
    // The first two characters are a prefix and not part of the text: "ab$GPGGA" is described as
    // "$GPGGA". A shorter line has nothing after the prefix.
    if (line.size() < 3 || line.startsWith(QLatin1String("//"))) continue;
    print(describe(line.mid(2)));
  }
  PPKInfo ppk{.first = "",
              .second = "",
              .frequency = "5",
              .latitude = "22.55",
              .longitude = "113.9",
              .height = "40.2"};
  NTripInfo caster;
  caster.host = "caster.example";
  caster.port = "2101";
  caster.mountPoint = "RTCM32";
  caster.username = "surveyor";
  caster.password = "pw-secret";
  // The last two entries cover absent fields and an empty field list, which differ on the wire:
  // `$OV,APNMES,12345,,,*00` and `$OV,APNMES,*1d`.
  const QList<Command> commands = {Commands::getApn(),
                                   Commands::getIMSI(),
                                   Commands::getIMEI(),
                                   Commands::getCCID(),
                                   Commands::getVersion(),
                                   Commands::getCops(),
                                   Commands::upgrade(),
                                   Commands::testServer(),
                                   Commands::recover(),
                                   Commands::getNTrip(),
                                   Commands::satelliteInfo(true),
                                   Commands::satelliteInfo(false),
                                   Commands::setPPK(ppk),
                                   Commands::setApn("12345", "", "0"),
                                   Commands::getMountPoint("caster.example", "2101"),
                                   Command{.name = "NTRIP", .body = caster.encode()},
                                   Command{.name = "APNMES", .body = Fields{"12345", {}, {}, {}}},
                                   Command{.name = "APNMES", .body = Fields{}}};
  for (const auto& command : commands) print({{"written", toRtkCmd(command)}});
  return 0;
}
