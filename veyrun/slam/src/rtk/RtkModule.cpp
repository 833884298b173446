/*
 * Passes relayed text through a chain in which each line must have a checksum field, frame into a
 * command and decode to a record, and only a GGA record replaces the stored fix. Listeners get
 * gnssChanged for each such line before data carries the whole text.
 */
#include "slam/src/rtk/RtkModule.h"

#include <QDebug>

#include "kavo/rtk/core/RtkFraming.h"
#include "kavo/rtk/core/decoder/DecodeManager.h"
#include "kavo/rtk/core/model/NmeaRecords.h"

namespace veyrun {

RtkModule::RtkModule(Clock clock, QObject* parent) : QObject(parent), clock(std::move(clock)) {}

void RtkModule::addRtkData(const QString& text) {
  const auto lines = text.split(QLatin1Char('\n'));
  // A CRLF ending leaves a CR on the piece, which trimmed removes; a closing line feed yields an
  // empty last piece, which decodeLine drops.
  for (const auto& line : lines) decodeLine(line.trimmed());
  emit data(text);
}

void RtkModule::decodeLine(const QString& line) {
  // The scanner relays the receiver's text as it came; a broken piece costs only itself.
  if (line.isEmpty()) return;
  if (!line.contains(QLatin1Char('*'))) {
    qDebug() << "RtkModule: piece without checksum field:" << line.left(80);
    return;
  }
  const auto command = kavo::decodeToCommand(line);
  if (!command) {
    qDebug() << "RtkModule:" << command.error().detail << line.left(80);
    return;
  }
  const auto record = kavo::DecodeManager::instance().decode(*command);
  if (!record) {
    qDebug() << "RtkModule: undecodable" << command->name << record.error().detail;
    return;
  }
  // Decoding can succeed without a record; that is no error, so nothing is logged.
  if (!*record) return;
  const auto* gga = kavo::exactly<kavo::GPGGA>(**record);
  if (gga == nullptr) return;
  fix = fix.copyWith(gga->hdop, gga->latitude, gga->longitude, gga->quality, gga->sats, gga->utc);
  // Set before the signal, so a slot that reads lastTime gets the time of this fix.
  lastSeen = clock();
  emit gnssChanged();
}

void RtkModule::clear() {
  fix = Gnss{};
  emit gnssChanged();
}

}  // namespace veyrun
