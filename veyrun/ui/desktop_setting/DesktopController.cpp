/*
 * Keeps the language menu's selection in step with the app's locale. The selection starts from the
 * app's locale and later choices go to the app first, then into the state, whose change signals
 * the page. Names and indexes both follow the order of supportedLocale(), so an index from the
 * menu can be used on that list directly.
 */
#include "ui/desktop_setting/DesktopController.h"

#include <algorithm>

#include "app/AppController.h"

namespace veyrun {

DesktopController::DesktopController(AppController& app, QObject* parent)
    : QObject(parent), app(app) {}

void DesktopController::onInit() {
  const auto& locale = app.locale();
  if (!locale) return select(std::nullopt);
  const auto& entries = supportedLocale();
  // Matched by language tag; a locale not in the list leaves nothing selected.
  const QString tag = locale->languageTag();
  const auto it = std::find_if(entries.begin(), entries.end(), [&](const LocaleConfig& entry) {
    return entry.locale.languageTag() == tag;
  });
  select(it == entries.end() ? std::nullopt : std::optional<LocaleConfig>(*it));
}

void DesktopController::setLocale(const SupportedLocale& locale) {
  app.setLocale(locale);
  select(findLocaleConfig(locale));
}

void DesktopController::setLocaleAt(int index) {
  const auto& entries = supportedLocale();
  // The lower bound matters as much as the upper: a negative index would turn into a huge one in
  // the cast to size_t.
  if (index < 0 || index >= static_cast<int>(entries.size())) return;
  setLocale(entries[static_cast<size_t>(index)].locale);
}

QString DesktopController::currentName() const {
  const auto& selected = state.selected;
  if (selected) return selected->name;
  // With nothing selected the name falls back to the first entry, while currentIndex still gives
  // -1; this needs a non-empty list.
  return supportedLocale().front().name;
}

int DesktopController::currentIndex() const {
  const auto& selected = state.selected;
  if (!selected) return -1;
  const auto& entries = supportedLocale();
  const auto it = std::find_if(entries.begin(), entries.end(), [&](const LocaleConfig& entry) {
    return entry.locale == selected->locale;
  });
  return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
}

QStringList DesktopController::localeNames() const {
  QStringList names;
  for (const LocaleConfig& entry : supportedLocale()) names << entry.name;
  return names;
}

void DesktopController::toggleMenuFlag() {
  flag = !flag;
  Q_EMIT menuFlagChanged();
}

void DesktopController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  Q_EMIT currentChanged();
}

void DesktopController::select(std::optional<LocaleConfig> entry) {
  setState({.selected = std::move(entry)});
}

}  // namespace veyrun
