/*
 * Reads and writes text preferences through one QSettings object, on either the application's
 * default store or a given INI file.
 */
#include "app/Preferences.h"

namespace veyrun {

Preferences::Preferences() : settings(std::make_unique<QSettings>()) {}

Preferences::Preferences(const QString& iniPath)
    : settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

std::optional<QString> Preferences::text(const QString& key) const {
  const QVariant value = settings->value(key);
  // Tells a missing key from one stored with an empty text, which comes back as an empty string.
  if (!value.isValid()) return std::nullopt;
  return value.toString();
}

void Preferences::setText(const QString& key, const QString& value) {
  settings->setValue(key, value);
}

void Preferences::remove(const QString& key) {
  settings->remove(key);
}

void Preferences::clear() {
  settings->clear();
}

QStringList Preferences::keys() const {
  return settings->allKeys();
}

bool Preferences::sync() {
  // Write errors show up in the status only once the sync has run.
  settings->sync();
  return settings->status() == QSettings::NoError;
}

}  // namespace veyrun
