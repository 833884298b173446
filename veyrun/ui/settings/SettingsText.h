#pragma once

#include <QString>
#include <QVariantList>

#include "app/Messages.h"

namespace veyrun {

// A catalogue text of the settings screens, the English one until the catalogue answers.
[[nodiscard]] inline QString settingsText(const char* key, const char* english) {
  return Messages::text(QString::fromLatin1(key), QString::fromUtf8(english));
}

}  // namespace veyrun
