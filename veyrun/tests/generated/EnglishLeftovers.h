#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include "generated/l10n/S.h"

namespace veyrun::l10n::test {

// The English plain texts that must not show in the current language: those of
// keys whose text there differs, leaving out any English text that the current
// language uses for some key of its own. Screens that show one of them hold a
// hard-coded English string or a binding that did not follow the switch.
inline QStringList englishLeftovers(const QString& englishFile) {
  QFile file(englishFile);
  if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("<no %1>").arg(englishFile)};
  const QJsonObject english = QJsonDocument::fromJson(file.readAll()).object();
  QSet<QString> current;
  QStringList differing;
  for (auto it = english.begin(); it != english.end(); ++it) {
    if (!it.value().isString() || it.value().toString().contains('{')) continue;
    const QString shown = S::lookupByName(it.key()).value_or(QString());
    current.insert(shown);
    if (shown != it.value().toString()) differing << it.value().toString();
  }
  QStringList out;
  for (const QString& text : differing) {
    if (!text.trimmed().isEmpty() && !current.contains(text)) out << text;
  }
  return out;
}

}  // namespace veyrun::l10n::test
