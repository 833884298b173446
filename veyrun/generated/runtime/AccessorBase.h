#pragma once

#include <optional>

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include "generated/runtime/CatalogueFamily.h"
#include "generated/runtime/LocaleId.h"
#include "generated/runtime/MessageLookup.h"
#include "generated/runtime/MessageRegistry.h"

namespace veyrun::l10n {

Q_DECLARE_LOGGING_CATEGORY(accessorLog)

// What every family's generated S shares: the family's loading, S::current,
// and the two lookup paths of its accessors. `Rank` orders the families in the
// lookup (the app's 0 before the module's 1).
template <class Derived, int Rank>
class AccessorBase {
 public:
  // Loads the locale's catalogue in this family and makes its name current,
  // unless a later load has completed first. Never fails: an unknown locale
  // leaves the English texts.
  [[nodiscard]] static QCoro::Task<Derived> load(LocaleId locale) {
    // Awaited into a name, never in the condition: GCC 12 does not free a coroutine frame
    // whose if-condition awaits.
    const bool applied = co_await family().load(std::move(locale));
    if (applied) loadedOnce() = true;
    co_return Derived{};
  }

  // The S of the last completed load. Before the first load it is an S all the
  // same (every S answers alike), which answers English.
  [[nodiscard]] static Derived current() {
    if (!loadedOnce()) qCDebug(accessorLog) << "S::current read before the first load";
    return Derived{};
  }

  // The S the localisation scope loaded for the screen of `context`; none
  // without a context or before a load of this family has completed.
  [[nodiscard]] static std::optional<Derived> maybeOf(const QObject* context) {
    if (!context || !loadedOnce()) return std::nullopt;
    return Derived{};
  }
  // maybeOf, else an S all the same: every S answers alike, so a screen built
  // before its language arrived shows English instead of failing.
  [[nodiscard]] static Derived of(const QObject* context) {
    if (auto loaded = maybeOf(context)) return *loaded;
    qCDebug(accessorLog) << "S::of without a loaded S; answering English";
    return Derived{};
  }

  // The family's loader table and registration, one per process.
  [[nodiscard]] static CatalogueFamily& family() {
    static CatalogueFamily instance(MessageRegistry::instance(), Rank, Derived::catalogueTable());
    return instance;
  }

 protected:
  [[nodiscard]] static QString text(const QString& key, const QString& english) {
    static const QVariantList none;
    if (auto found = MessageRegistry::instance().lookup(key, none)) return *found;
    return english;
  }
  // English forms are always chosen by the English plural rule: the current
  // language's rule belongs to that language's own texts.
  [[nodiscard]] static QString formatted(const QString& key, const QVariantList& args,
                                         MessageFunction english) {
    if (auto found = MessageRegistry::instance().lookup(key, args)) return *found;
    return english(MessageCall{args, u"en"});
  }

 private:
  static bool& loadedOnce() {
    static bool loaded = false;
    return loaded;
  }
};

}  // namespace veyrun::l10n
