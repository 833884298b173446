#include "generated/runtime/MessageRegistry.h"

#include <algorithm>

#include "generated/runtime/LocaleNames.h"

namespace veyrun::l10n {

MessageRegistry& MessageRegistry::instance() {
  static MessageRegistry registry;
  return registry;
}

QString MessageRegistry::currentName() {
  if (!current) current = QStringLiteral("en_US");
  return *current;
}

void MessageRegistry::registerName(int rank, const QString& name, const Finder& finder) {
  auto family = std::find_if(families.begin(), families.end(),
                             [rank](const Family& f) { return f.rank == rank; });
  if (family != families.end() && family->catalogues.contains(name)) return;
  const QString canonical = canonicalLocaleName(name);
  const MessageLookup* catalogue = finder(canonical);
  if (!catalogue) return;
  if (family == families.end()) {
    // Ordered by rank, so the app's family answers first even when the
    // module's first load completes earlier.
    const auto at = std::find_if(families.begin(), families.end(),
                                 [rank](const Family& f) { return f.rank > rank; });
    Family added;
    added.rank = rank;
    family = families.insert(at, std::move(added));
  }
  family->catalogues.insert(name, catalogue);
  family->catalogues.insert(canonical, catalogue);
  family->cacheValid = false;
}

const MessageLookup* MessageRegistry::catalogueFor(Family& family, const QString& name) {
  if (family.cacheValid && family.cachedName == name) return family.cachedCatalogue;
  const auto resolved = resolveLocaleName(
      name, [&](const QString& candidate) { return family.catalogues.contains(candidate); });
  family.cachedName = name;
  family.cachedCatalogue = resolved ? family.catalogues.value(*resolved) : nullptr;
  family.cacheValid = true;
  return family.cachedCatalogue;
}

std::optional<QString> MessageRegistry::lookup(const QString& key, const QVariantList& args) {
  if (families.empty()) return std::nullopt;
  const QString name = currentName();
  for (Family& family : families) {
    const MessageLookup* catalogue = catalogueFor(family, name);
    if (!catalogue) continue;
    if (const MessageEntry* entry = catalogue->find(key)) {
      return entry->evaluate(MessageCall{args, name});
    }
  }
  return std::nullopt;
}

bool MessageRegistry::applyLoad(quint64 ticket, const QString& name) {
  if (ticket < appliedTicket) return false;  // a later request has already completed
  appliedTicket = ticket;
  current = name;
  return true;
}

}  // namespace veyrun::l10n
