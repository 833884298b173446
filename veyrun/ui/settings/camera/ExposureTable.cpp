/*
 * Translates anti-flicker codes into texts and picked texts back into codes, using the order of
 * the choices as the code.
 */
#include "ui/settings/camera/ExposureTable.h"

#include "ui/settings/SettingsText.h"

namespace veyrun {

QString getExposureValue(qint64 code) {
  switch (code) {
    case 0:
    case 255:
      return settingsText("off", "Off");
    case 1:
      return QStringLiteral("50Hz");
    case 2:
      return QStringLiteral("60Hz");
    default:
      return {};
  }
}

QStringList tempList() {
  return {settingsText("off", "Off"), QStringLiteral("50Hz"), QStringLiteral("60Hz")};
}

// "60Hz" gives 2. "Off" gives 0, so 255 is shown but not written back.
std::optional<int> exposureCodeOf(const QString& text) {
  const auto index = tempList().indexOf(text);
  if (text.isEmpty() || index < 0) return std::nullopt;
  return static_cast<int>(index);
}

}  // namespace veyrun
