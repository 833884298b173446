#pragma once

#include <QtGlobal>

namespace veyrun {

class Preferences;

// One whole-number preference, declared once with its key, default and range.
struct IntPreference {
  const char* key;
  qint64 defaultValue;
  qint64 min;
  qint64 max;

  // The stored value; the default when none is stored, and the default with one
  // warning when the stored text is not a number in range.
  [[nodiscard]] qint64 read(const Preferences& preferences) const;
};

}  // namespace veyrun
