/*
 * Turns a module's bit field into named flags and error texts. errors() joins the two maps of a
 * subclass by flag name, so both must spell the names alike.
 */
#include "slam/models/SlamStatusCode.h"

#include "app/Messages.h"

namespace veyrun {

QStringList SlamStatusCode::errors() const {
  const FlagMap flags = toMap();
  const TextMap texts = toMapError();
  QStringList found;
  // The walk follows flags because the hash of texts has no fixed order.
  for (const auto& [name, set] : flags) {
    if (!set) continue;
    const auto text = texts.constFind(name);
    if (text != texts.cend() && !text->isEmpty()) found << *text;
  }
  return found;
}

FlagMap SlamStatusCode::flagsOf(std::span<const StatusFlag> table) const {
  FlagMap flags;
  flags.reserve(table.size());
  for (const StatusFlag& flag : table)
    flags.emplace_back(QString::fromLatin1(flag.name), bit(flag.mask));
  return flags;
}

SlamStatusCode::TextMap SlamStatusCode::textsOf(std::span<const StatusFlag> table) {
  TextMap texts;
  for (const StatusFlag& flag : table) {
    // A flag without a text key gets no entry, so a lookup by its name finds nothing even when it
    // is set.
    if (!flag.key) continue;
    texts.insert(QString::fromLatin1(flag.name),
                 Messages::text(QString::fromLatin1(flag.key), QString::fromUtf8(flag.english)));
  }
  return texts;
}

}  // namespace veyrun
