#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>
#include <QVariantList>

#include "generated/runtime/MessageLookup.h"

namespace veyrun::l10n {

// The process-wide lookup state shared by every catalogue family: the current
// language name, the catalogues registered per family, and the order in which
// language loads are applied. Safe from any thread: look-ups come from workers
// too, while loads register and apply on the UI thread.
class MessageRegistry {
 public:
  // A family's finder: its catalogue for a name, null for none.
  using Finder = std::function<const MessageLookup*(const QString& name)>;

  // The registry every accessor reads.
  static MessageRegistry& instance();

  // The current language name; reading it while unset sets it to "en_US".
  [[nodiscard]] QString currentName();
  [[nodiscard]] bool isEmpty() const;

  // Registers `name` in the family of `rank` (lower ranks are asked first,
  // whatever order the families register in). Nothing happens when the family
  // already has the name; otherwise the finder is asked for the canonical form.
  void registerName(int rank, const QString& name, const Finder& finder);

  // The text of `key` in the current language from the first family that
  // answers, none when no family does.
  [[nodiscard]] std::optional<QString> lookup(const QString& key, const QVariantList& args);

  // Language loads are applied in the order they were asked for: a load takes
  // a ticket when it starts and applies its name when it completes, unless a
  // later load has already applied one. Returns whether the name was applied.
  [[nodiscard]] quint64 takeLoadTicket();
  bool applyLoad(quint64 ticket, const QString& name);

 private:
  struct Family {
    int rank = 0;
    QHash<QString, const MessageLookup*> catalogues;
    // The last name resolved in this family and what it gave, so repeated
    // lookups in one language cost one map read.
    QString cachedName;
    const MessageLookup* cachedCatalogue = nullptr;
    bool cacheValid = false;
  };
  // Both with `state` held.
  [[nodiscard]] QString currentNameHeld();
  [[nodiscard]] const MessageLookup* catalogueFor(Family& family, const QString& name);

  // Guards every member below. The catalogues themselves never change once registered, so
  // a found entry is evaluated without it.
  mutable std::mutex state;
  std::vector<Family> families;
  std::optional<QString> current;
  quint64 lastTicket = 0;
  quint64 appliedTicket = 0;
};

}  // namespace veyrun::l10n
