/*
 * Writes commands of the receiver's text protocol and reads single fields out of them.
 */
#include "kavo/rtk/core/Command.h"

#include "utils/SentenceChecksum.h"

namespace kavo {

QString toRtkCmd(const Command& command, bool orvelCmd) {
  QString text = orvelCmd ? QStringLiteral("$OV,") : QString();
  text += command.name;
  if (command.body) {
    for (const auto& field : *command.body) {
      text += QLatin1Char(',');
      if (field) text += *field;
    }
    // The loop writes one comma per field, so an empty list needs its own to differ from a missing
    // body.
    if (command.body->isEmpty()) text += QLatin1Char(',');
  }
  // The checksum leaves out the leading "$": SATEGSV with the field 15 becomes
  // "$OV,SATEGSV,15*5c". The qMin keeps the slice valid for an empty text.
  const QString sum =
      veyrun::xorChecksum(QStringView(text).sliced(qMin<qsizetype>(1, text.size())));
  return text + QLatin1Char('*') + sum;
}

bool isAck(const Command& command) {
  if (!command.body || command.body->isEmpty()) return false;
  const auto& first = command.body->first();
  return first && (*first == QLatin1String("ACK") || *first == QLatin1String("NACK"));
}

std::optional<QString> fieldAt(const Fields& fields, qsizetype index) {
  if (index < 0 || index >= fields.size()) return std::nullopt;
  return fields[index];
}

Fields fieldsOf(const QStringList& texts) {
  Fields fields;
  fields.reserve(texts.size());
  for (const auto& text : texts) fields.append(text);
  return fields;
}

}  // namespace kavo
