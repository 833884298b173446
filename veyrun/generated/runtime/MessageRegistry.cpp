/*
 * Keeps the current language name and the catalogues registered per family, and answers message
 * look-ups from them. A load takes a ticket, registers its catalogue and applies its name; a
 * look-up then walks the families in rank order. The mutex covers this bookkeeping, while finders
 * and message functions run outside it.
 */
#include "generated/runtime/MessageRegistry.h"

#include <algorithm>

#include "generated/runtime/LocaleNames.h"

namespace veyrun::l10n {

MessageRegistry& MessageRegistry::instance() {
  static MessageRegistry registry;
  return registry;
}

QString MessageRegistry::currentName() {
  const std::lock_guard held(state);
  return currentNameHeld();
}

QString MessageRegistry::currentNameHeld() {
  if (!current) current = QStringLiteral("en_US");
  return *current;
}

bool MessageRegistry::isEmpty() const {
  const std::lock_guard held(state);
  return families.empty();
}

quint64 MessageRegistry::takeLoadTicket() {
  const std::lock_guard held(state);
  return ++lastTicket;
}

void MessageRegistry::registerName(int rank, const QString& name, const Finder& finder) {
  const auto hasFamily = [rank](const Family& f) { return f.rank == rank; };
  {
    const std::lock_guard held(state);
    const auto family = std::find_if(families.begin(), families.end(), hasFamily);
    if (family != families.end() && family->catalogues.contains(name)) return;
  }
  // The family's own code, asked without the lock.
  const QString canonical = canonicalLocaleName(name);
  const MessageLookup* catalogue = finder(canonical);
  if (!catalogue) return;
  // The lock was released while the finder ran, so another thread may have added the family
  // meanwhile; it has to be searched for again before inserting.
  const std::lock_guard held(state);
  auto family = std::find_if(families.begin(), families.end(), hasFamily);
  if (family == families.end()) {
    // Ordered by rank, so the app's family answers first even when the
    // module's first load completes earlier.
    const auto at = std::find_if(families.begin(), families.end(),
                                 [rank](const Family& f) { return f.rank > rank; });
    Family added;
    added.rank = rank;
    family = families.insert(at, std::move(added));
  }
  // Stored under both spellings: after "zh-cn" is registered, a repeat of that name returns early
  // and "zh_CN" is found directly.
  family->catalogues.insert(name, catalogue);
  family->catalogues.insert(canonical, catalogue);
  // The cache may hold a null or a fallback for the current name that this catalogue now betters.
  family->cacheValid = false;
}

const MessageLookup* MessageRegistry::catalogueFor(Family& family, const QString& name) {
  if (family.cacheValid && family.cachedName == name) return family.cachedCatalogue;
  const auto resolved = resolveLocaleName(
      name, [&](const QString& candidate) { return family.catalogues.contains(candidate); });
  family.cachedName = name;
  // A miss is cached too, so an unknown language does not run through the candidates on each
  // look-up.
  family.cachedCatalogue = resolved ? family.catalogues.value(*resolved) : nullptr;
  family.cacheValid = true;
  return family.cachedCatalogue;
}

std::optional<QString> MessageRegistry::lookup(const QString& key, const QVariantList& args) {
  const MessageEntry* found = nullptr;
  QString name;
  {
    const std::lock_guard held(state);
    if (families.empty()) return std::nullopt;
    name = currentNameHeld();
    for (Family& family : families) {
      const MessageLookup* catalogue = catalogueFor(family, name);
      if (!catalogue) continue;
      // A family whose catalogue lacks the key does not end the search; the next rank is asked.
      found = catalogue->find(key);
      if (found) break;
    }
  }
  if (!found) return std::nullopt;
  // The mutex is not recursive, so evaluating under it would deadlock a message function that
  // looks up another message.
  return found->evaluate(MessageCall{args, name});
}

bool MessageRegistry::applyLoad(quint64 ticket, const QString& name) {
  const std::lock_guard held(state);
  // If ticket 2 applies first, ticket 1 is refused here and the newer language stays current.
  if (ticket < appliedTicket) return false;  // a later request has already completed
  appliedTicket = ticket;
  current = name;
  return true;
}

}  // namespace veyrun::l10n
