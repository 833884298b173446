#pragma once

#include <memory>
#include <optional>

#include <QSettings>
#include <QString>
#include <QStringList>

namespace veyrun {

// The app's key-value preference store (texts only). Never holds secrets:
// those go to the secure store.
class Preferences {
 public:
  // The platform's preference file of this app.
  Preferences();
  // A preference file at the given path (tests, other boxes).
  explicit Preferences(const QString& iniPath);

  [[nodiscard]] std::optional<QString> text(const QString& key) const;
  void setText(const QString& key, const QString& value);
  void remove(const QString& key);
  // Removes every key of this file at once.
  void clear();
  // Every stored key.
  [[nodiscard]] QStringList keys() const;
  // Writes pending changes to disk; false when the store cannot be written.
  [[nodiscard]] bool sync();

 private:
  std::unique_ptr<QSettings> settings;
};

}  // namespace veyrun
