#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include <qcoro/qcorotask.h>

#include "generated/runtime/LocaleId.h"
#include "generated/runtime/MessageLookup.h"
#include "generated/runtime/MessageRegistry.h"

namespace veyrun::l10n {

// One catalogue of a family's loader table: its name and the function that
// builds it (called at most once per run, on first registration).
struct CatalogueSource {
  QString name;
  const MessageLookup& (*catalogue)();
};

// The loading side of one family (the app's or the RTK module's): its loader
// table, the finder it registers with, and the steps of a language load.
class CatalogueFamily {
 public:
  // Makes the catalogue of a table name available; completes at once unless a
  // test wants the completion later.
  using Loader = std::function<QCoro::Task<>(QString name)>;

  CatalogueFamily(MessageRegistry& registry, int rank, std::vector<CatalogueSource> sources,
                  Loader loader = {});

  // Resolves the name against the loader table, runs its loader and registers
  // it; false, with nothing registered, when no table name resolves.
  [[nodiscard]] QCoro::Task<bool> initializeMessages(QString name);
  // A whole language load: initializeMessages of the locale's canonical load
  // name, then the name applied as current unless a later load has overtaken
  // this one. Completes with whether it was applied.
  [[nodiscard]] QCoro::Task<bool> load(LocaleId locale);

  // The catalogue whose table name equals `name`, null when none or not loaded yet.
  [[nodiscard]] const MessageLookup* findExact(const QString& name) const;
  [[nodiscard]] bool messagesExistFor(const QString& name) const;
  [[nodiscard]] const MessageLookup* findGeneratedMessagesFor(const QString& name) const;
  [[nodiscard]] bool hasTableName(const QString& name) const;

 private:
  struct Slot {
    CatalogueSource source;
    bool loaded = false;
  };
  [[nodiscard]] Slot* slotFor(const QString& name);
  [[nodiscard]] const Slot* slotFor(const QString& name) const;

  MessageRegistry& registry;
  int rank;
  std::vector<Slot> table;
  Loader loader;
};

}  // namespace veyrun::l10n
