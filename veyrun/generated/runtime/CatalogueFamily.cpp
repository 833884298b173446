/*
 * Keeps a family's catalogues in a table and marks each one loaded once its loader has finished. A
 * load resolves the locale name against the table, registers a finder with the shared registry,
 * then asks the registry to make the name current. Lookups see only loaded entries.
 */
#include "generated/runtime/CatalogueFamily.h"

#include <algorithm>

#include "generated/runtime/LocaleNames.h"

namespace veyrun::l10n {

CatalogueFamily::CatalogueFamily(MessageRegistry& registry, int rank,
                                 std::vector<CatalogueSource> sources, Loader loader)
    : registry(registry), rank(rank), loader(std::move(loader)) {
  table.reserve(sources.size());
  for (CatalogueSource& source : sources) table.push_back({std::move(source), false});
}

CatalogueFamily::Slot* CatalogueFamily::slotFor(const QString& name) {
  const auto it = std::find_if(table.begin(), table.end(),
                               [&](const Slot& slot) { return slot.source.name == name; });
  return it == table.end() ? nullptr : &*it;
}

const CatalogueFamily::Slot* CatalogueFamily::slotFor(const QString& name) const {
  const auto it = std::find_if(table.begin(), table.end(),
                               [&](const Slot& slot) { return slot.source.name == name; });
  return it == table.end() ? nullptr : &*it;
}

bool CatalogueFamily::hasTableName(const QString& name) const {
  return slotFor(name) != nullptr;
}

// The loaded check comes first, so a catalogue is not built before its loader has completed.
const MessageLookup* CatalogueFamily::findExact(const QString& name) const {
  const Slot* slot = slotFor(name);
  if (!slot || !slot->loaded) return nullptr;
  return &slot->source.catalogue();
}

bool CatalogueFamily::messagesExistFor(const QString& name) const {
  return findExact(name) != nullptr;
}

// Resolves among loaded names only, unlike initializeMessages, which resolves among all names in
// the table.
const MessageLookup* CatalogueFamily::findGeneratedMessagesFor(const QString& name) const {
  const auto resolved =
      resolveLocaleName(name, [this](const QString& c) { return messagesExistFor(c); });
  return resolved ? findExact(*resolved) : nullptr;
}

QCoro::Task<bool> CatalogueFamily::initializeMessages(QString name) {
  const auto resolved =
      resolveLocaleName(name, [this](const QString& c) { return hasTableName(c); });
  if (!resolved) co_return false;
  if (loader) co_await loader(*resolved);
  if (Slot* slot = slotFor(*resolved)) slot->loaded = true;
  // The finder captures this, so the family must outlive the registry's use of it.
  registry.registerName(rank, *resolved, [this](const QString& candidate) {
    return findGeneratedMessagesFor(candidate);
  });
  co_return true;
}

QCoro::Task<bool> CatalogueFamily::load(LocaleId locale) {
  const QString name = canonicalLocaleName(locale.loadName());
  // The ticket is taken before the first suspension, so overlapping loads are ranked by when they
  // started, not by when their loaders finish.
  const quint64 ticket = registry.takeLoadTicket();
  co_await initializeMessages(name);
  // The name is applied even when initializeMessages found no catalogue; the accessors then fall
  // back to English.
  co_return registry.applyLoad(ticket, name);
}

}  // namespace veyrun::l10n
