/*
 * Reads a text preference by its Latin-1 key, falling back to its UTF-8 default.
 */
#include "app/TextPreference.h"

#include "app/Preferences.h"

namespace veyrun {

QString TextPreference::read(const Preferences& preferences) const {
  return preferences.text(QString::fromLatin1(key)).value_or(defaultText());
}

}  // namespace veyrun
