#pragma once

#include <optional>

#include <QString>

namespace veyrun {

class Preferences;

// Booleans and numbers over the text-only preference store: booleans as "true"/"false",
// numbers as the shared number text. A stored text of another form reads as absent.
class TypedPreferences {
 public:
  explicit TypedPreferences(Preferences& store) : store(store) {}

  [[nodiscard]] std::optional<bool> boolean(const QString& key) const;
  void setBoolean(const QString& key, bool value);
  [[nodiscard]] std::optional<double> number(const QString& key) const;
  void setNumber(const QString& key, double value);
  [[nodiscard]] std::optional<QString> text(const QString& key) const;
  void setText(const QString& key, const QString& value);
  void remove(const QString& key);

 private:
  Preferences& store;
};

}  // namespace veyrun
