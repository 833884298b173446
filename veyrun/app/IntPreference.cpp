/*
 * Parses a preference's text as a whole number and accepts it only within the inclusive range.
 */
#include "app/IntPreference.h"

#include <QLoggingCategory>

#include "app/Preferences.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcIntPreference, "veyrun.app.preferences")

}  // namespace

qint64 IntPreference::read(const Preferences& preferences) const {
  const auto stored = preferences.text(QString::fromLatin1(key));
  if (!stored) return defaultValue;
  bool ok = false;
  const qint64 value = stored->trimmed().toLongLong(&ok);
  // With a range of 1 to 10, " 10 " is trimmed and gives 10, while "11", "abc" and an empty text
  // give the default.
  if (!ok || value < min || value > max) {
    qCWarning(lcIntPreference).noquote()
        << QStringLiteral("preference %1 is \"%2\", not a number from %3 to %4; using %5")
               .arg(QString::fromLatin1(key), *stored)
               .arg(min)
               .arg(max)
               .arg(defaultValue);
    return defaultValue;
  }
  return value;
}

}  // namespace veyrun
