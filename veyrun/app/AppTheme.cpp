/*
 * Chooses the interface font from the locale name and passes the controller's locale change on as
 * its own notify signal.
 */
#include "app/AppTheme.h"

namespace veyrun {

AppTheme::AppTheme(const AppController& controller, QObject* parent)
    : QObject(parent), controller(controller) {
  connect(&controller, &AppController::localeChanged, this, &AppTheme::fontFamilyChanged);
}

// "zh_CN" gives the first font; the empty name of an unset locale gives the second.
QString AppTheme::fontFamilyFor(const QString& localeName) {
  return localeName.startsWith(QStringLiteral("zh")) ? QStringLiteral("Microsoft YaHei UI")
                                                     : QStringLiteral("Segoe UI");
}

QString AppTheme::fontFamily() const {
  return fontFamilyFor(controller.localeName());
}

}  // namespace veyrun
