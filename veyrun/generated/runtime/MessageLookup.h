#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <QVariantList>

namespace veyrun::l10n {

// What a message function receives: the accessor's arguments by position and
// the name of the language whose plural rules choose a form.
struct MessageCall {
  const QVariantList& args;
  QStringView pluralLocale;
};

using MessageFunction = QString (*)(const MessageCall& call);

// One entry of a catalogue: a stored text, or a function of the arguments.
struct MessageEntry {
  QString text;
  MessageFunction function = nullptr;

  [[nodiscard]] QString evaluate(const MessageCall& call) const {
    return function ? function(call) : text;
  }
};

// One language's catalogue of one family. Built once, when its language is
// first registered, and never changed afterwards.
class MessageLookup {
 public:
  MessageLookup(QString localeName, QHash<QString, MessageEntry> messages)
      : name(std::move(localeName)), entries(std::move(messages)) {}

  [[nodiscard]] const QString& localeName() const { return name; }
  [[nodiscard]] const QHash<QString, MessageEntry>& messages() const { return entries; }
  // The entry of `key`, matched exactly; null when the catalogue has none.
  [[nodiscard]] const MessageEntry* find(const QString& key) const {
    const auto it = entries.constFind(key);
    return it == entries.cend() ? nullptr : &*it;
  }

 private:
  QString name;
  QHash<QString, MessageEntry> entries;
};

// Text of an argument as a message shows it: numbers in decimal digits
// (whole values without decimals), texts unchanged.
[[nodiscard]] QString argumentText(const QVariantList& args, qsizetype index);
// One error line for a select asked for a case it does not have.
void reportMissingCase(QStringView key, const QString& choice);

}  // namespace veyrun::l10n
