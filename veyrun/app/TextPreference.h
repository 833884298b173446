#pragma once

#include <QString>

namespace veyrun {

class Preferences;

// One text preference, declared once with its key and default.
struct TextPreference {
  const char* key;
  const char* defaultValue;

  // The stored text as stored (an empty text too); the default when none is stored.
  [[nodiscard]] QString read(const Preferences& preferences) const;
  [[nodiscard]] QString defaultText() const { return QString::fromUtf8(defaultValue); }
};

}  // namespace veyrun
