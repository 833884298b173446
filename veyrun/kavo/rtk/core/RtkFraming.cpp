/*
 * Turns receiver text into decoded commands and messages by plain string slicing, with no state of
 * its own. Text is first cut at its lead characters, then a "$" piece goes through
 * decodeToCommand, which hands the maker form on to decodeOvCmd, and a "#" piece goes through
 * decodeToMessage. The decoders do not check the checksum themselves, so a caller that cares calls
 * checkSumValid first. Malformed input comes back as a FramingError.
 */
#include "kavo/rtk/core/RtkFraming.h"

#include "kavo/rtk/core/decoder/DecodeManager.h"
#include "utils/SentenceChecksum.h"

namespace kavo {
namespace {

bool isLead(QChar c) {
  return c == QLatin1Char('$') || c == QLatin1Char('#');
}

// The text after the lead character up to the last "*" (the end when there is none).
QStringView betweenLeadAndStar(QStringView piece) {
  // The qMin keeps an empty piece legal, as slicing from 1 would be out of range. The last star
  // counts: "$A,1*2*5C" gives "A,1*2".
  const QStringView rest = piece.sliced(qMin<qsizetype>(1, piece.size()));
  const qsizetype star = rest.lastIndexOf(QLatin1Char('*'));
  return star < 0 ? rest : rest.first(star);
}

// Empty fields are kept so that positions hold: "A,,3" gives three fields. Empty text gives one
// empty field, so the result has a first element to take.
Fields splitFields(QStringView text, QChar separator) {
  const auto parts = text.split(separator);
  Fields fields;
  fields.reserve(parts.size());
  for (const auto part : parts) fields.emplace_back(part.toString());
  return fields;
}

}  // namespace

// Text before the first lead is dropped: "x$A#B" gives "$A" and "#B".
QStringList dataSplit(QStringView text) {
  QStringList pieces;
  qsizetype start = -1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!isLead(text[i])) continue;
    if (start >= 0) pieces.append(text.sliced(start, i - start).toString());
    start = i;
  }
  // No further lead closes the last piece, so it runs to the end of the text, complete or not.
  if (start >= 0) pieces.append(text.sliced(start).toString());
  return pieces;
}

bool checkSumValid(QStringView piece) {
  return veyrun::hasValidChecksum(piece);
}

QString encodeCheckSum(QStringView text) {
  return veyrun::xorChecksum(text);
}

FramingResult<Command> decodeToCommand(QStringView piece) {
  const qsizetype comma = piece.indexOf(QLatin1Char(','));
  // A comma at 1 or later also keeps the length comma - 1 below from going negative.
  if (piece.size() < 2 || comma < 1) {
    return veyrun::failure(FramingError::invalidCommand,
                           QStringLiteral("decode command data is invalid."));
  }
  if (piece.sliced(1, comma - 1) == QLatin1String("OV")) return decodeOvCmd(piece);
  Fields fields = splitFields(betweenLeadAndStar(piece), QLatin1Char(','));
  Command command;
  // "$GNGGA,1,2*5C" ends as name "GNGGA" with body "1", "2".
  command.name = fields.takeFirst().value_or(QString());
  command.body = std::move(fields);
  return command;
}

FramingResult<Command> decodeOvCmd(QStringView piece) {
  const qsizetype dollar = piece.indexOf(QLatin1Char('$'));
  // Without a "$" the slice starts at 0, and the first character is still taken as the lead and
  // skipped.
  Fields fields =
      splitFields(betweenLeadAndStar(piece.sliced(qMax<qsizetype>(dollar, 0))), QLatin1Char(','));
  // Drops the "OV" field: "$OV,APN,a,b*5C" leaves "APN" as the name and "a", "b" as the body.
  if (!fields.isEmpty()) fields.removeFirst();
  if (fields.isEmpty()) {
    return veyrun::failure(FramingError::invalidCommand,
                           QStringLiteral("decode command data is invalid."));
  }
  Command command;
  command.name = fields.takeFirst().value_or(QString());
  // The body stays unset instead of becoming an empty list, so callers can test it before they
  // read its first field.
  if (!fields.isEmpty()) command.body = std::move(fields);
  return command;
}

FramingResult<MessageHeader> decodeRtkMessageHeader(QStringView text) {
  const auto f = text.split(QLatin1Char(','));
  // Guards the reads up to f[9]; fields past the tenth are ignored.
  if (f.size() < 10) {
    return veyrun::failure(FramingError::shortHeader,
                           QStringLiteral("decode MessageHeader data length < 10"));
  }
  return MessageHeader{.name = f[0].toString(),
                       .port = f[1].toString(),
                       .sequence = f[2].toString(),
                       .idleTime = f[3].toString(),
                       .timeStatus = f[4].toString(),
                       .week = f[5].toString(),
                       .seconds = f[6].toString(),
                       .receiverStatus = f[7].toString(),
                       .reserved = f[8].toString(),
                       .leapSecondForGps = f[9].toString()};
}

FramingResult<Message> decodeToMessage(QStringView piece) {
  const qsizetype hash = piece.indexOf(QLatin1Char('#'));
  const auto parts =
      betweenLeadAndStar(piece.sliced(qMax<qsizetype>(hash, 0))).split(QLatin1Char(';'));
  if (parts.isEmpty()) {
    return veyrun::failure(FramingError::invalidMessage,
                           QStringLiteral("decode Message data is invalid."));
  }
  auto header = decodeRtkMessageHeader(parts.first());
  if (!header) return tl::unexpected(header.error());
  Message message{.header = std::move(*header), .info = nullptr};
  if (parts.size() > 1) {
    // The body takes the header's name, so the registry that decodes "$" commands can decode board
    // logs too. Just the part between the first and second ";" is used.
    const Command body{.name = message.header.name,
                       .body = splitFields(parts[1], QLatin1Char(','))};
    message.info = DecodeManager::instance().tryDecode(body);
  }
  // Info is null when there was no ";" or when the registry gave no record; the header is still
  // returned.
  return message;
}

}  // namespace kavo
