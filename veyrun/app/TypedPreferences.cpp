/*
 * Keeps booleans and numbers as text in a store that knows only text. The setters fix the spelling
 * and the getters parse it, so both sides must change together. Nothing is cached here: each call
 * goes to the store.
 */
#include "app/TypedPreferences.h"

#include <cmath>
#include <limits>

#include "app/Preferences.h"
#include "utils/NumberText.h"

namespace veyrun {

std::optional<bool> TypedPreferences::boolean(const QString& key) const {
  const auto stored = store.text(key);
  // The comparison is exact and an absent value equals neither word, so "True", "1" and a missing
  // key all end as nullopt.
  if (stored == QStringLiteral("true")) return true;
  if (stored == QStringLiteral("false")) return false;
  return std::nullopt;
}

void TypedPreferences::setBoolean(const QString& key, bool value) {
  store.setText(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

std::optional<double> TypedPreferences::number(const QString& key) const {
  const auto stored = store.text(key);
  if (!stored) return std::nullopt;
  // The words the number text writes for the values toDouble does not read.
  if (*stored == QStringLiteral("NaN")) return std::numeric_limits<double>::quiet_NaN();
  if (*stored == QStringLiteral("Infinity")) return std::numeric_limits<double>::infinity();
  if (*stored == QStringLiteral("-Infinity")) return -std::numeric_limits<double>::infinity();
  bool ok = false;
  const double value = stored->toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

void TypedPreferences::setNumber(const QString& key, double value) {
  store.setText(key, numberText(value));
}

std::optional<QString> TypedPreferences::text(const QString& key) const {
  return store.text(key);
}

void TypedPreferences::setText(const QString& key, const QString& value) {
  store.setText(key, value);
}

void TypedPreferences::remove(const QString& key) {
  store.remove(key);
}

}  // namespace veyrun
