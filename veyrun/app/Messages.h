#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include "app/SupportedLocale.h"

namespace veyrun {

// The current language's catalogue as code without a screen sees it. The
// catalogue layer installs the real one; until then nothing is found.
class MessageLookup {
 public:
  virtual ~MessageLookup() = default;
  // The text of `key` in the current language, none when the catalogue has none.
  [[nodiscard]] virtual std::optional<QString> find(const QString& key) const = 0;
  // The text of a formatted message with its arguments filled in.
  [[nodiscard]] virtual std::optional<QString> find(const QString& key,
                                                    const QVariantList& args) const {
    return args.isEmpty() ? find(key) : std::nullopt;
  }
};

// The seam between the shell and the message catalogues: look-ups answer the
// installed catalogue's text, else the caller's English text; a language change
// starts the installed loader. Thread-safe.
class Messages {
 public:
  using Loader = std::function<QCoro::Task<>(SupportedLocale)>;

  static void install(std::shared_ptr<const MessageLookup> lookup);
  static void installLoader(Loader loader);

  // The text of `key` in the current language, else `english`.
  [[nodiscard]] static QString text(const QString& key, const QString& english);
  // The same for a formatted message; `english` is the English text already filled in.
  [[nodiscard]] static QString text(const QString& key, const QString& english,
                                    const QVariantList& args);
  // Loads the catalogues of a language; completes at once when none is installed.
  [[nodiscard]] static QCoro::Task<> load(SupportedLocale locale);
};

}  // namespace veyrun
