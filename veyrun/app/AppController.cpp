/*
 * Holds the current locale and carries a change through to the stored setting, the window
 * direction and the message catalogues. At start, startWith() takes the locale from
 * resolveLocale(); later choices come through setLocale(). Both start the catalogue load without
 * waiting for it and then emit localeChanged, so code that reads texts has to listen for
 * textsLoaded instead.
 */
#include "app/AppController.h"

#include <QPointer>

#include "app/Messages.h"
#include "app/WindowMirroring.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"

namespace veyrun {

AppController::AppController(Global& global, QObject* parent)
    : QObject(parent), global(global), current(global.locale()) {}

QString AppController::nameOf(const SupportedLocale& locale) {
  return locale.countryCode.isEmpty() ? locale.languageCode
                                      : locale.languageCode + '_' + locale.countryCode;
}

QString AppController::localeName() const {
  return current ? nameOf(*current) : QString();
}

void AppController::setLocale(const SupportedLocale& locale) {
  current = locale;
  global.setLocale(locale);
  WindowMirroring::follow(locale);
  LogUtils::i(QStringLiteral("_MyAppState"), QStringLiteral("setLocale"),
              QStringLiteral("语言修改") + nameOf(locale));
  // Both families load; the look-up tells the screens once both are in.
  detach(loadTexts(locale));
  Q_EMIT localeChanged();
}

void AppController::setLocaleTag(const QString& languageTag) {
  setLocale(toSupportedLocale(languageTag));
}

void AppController::showBottomBar() {
  // The early return keeps the notify signal to real changes; the bar starts visible, so a first
  // call here emits nothing.
  if (bottomBar) return;
  bottomBar = true;
  Q_EMIT bottomBarVisibleChanged();
}

void AppController::hideBottomBar() {
  if (!bottomBar) return;
  bottomBar = false;
  Q_EMIT bottomBarVisibleChanged();
}

void AppController::startWith(const QLocale& system) {
  current = resolveLocale(system);
  WindowMirroring::follow(*current);
  detach(loadTexts(*current));
  Q_EMIT localeChanged();
}

QCoro::Task<> AppController::loadTexts(SupportedLocale locale) {
  // The controller may be destroyed while the load is suspended; the QPointer is then null and no
  // signal is sent. The locale is taken by value because a reference could dangle across the wait.
  const QPointer<AppController> self(this);
  co_await Messages::load(locale);
  if (self) Q_EMIT self->textsLoaded();
}

SupportedLocale AppController::resolveLocale(const QLocale& system) {
  if (const auto& stored = global.locale()) return *stored;
  // Language and country only: the script and variants are dropped.
  QString tag = QLocale::languageToCode(system.language());
  // Chinese with territory China gives "zh-CN"; without a territory the tag is the bare language
  // code.
  if (system.territory() != QLocale::AnyTerritory) {
    tag += '-' + QLocale::territoryToCode(system.territory());
  }
  const SupportedLocale supported = toSupportedLocale(tag);
  global.setLocale(supported);
  return supported;
}

}  // namespace veyrun
