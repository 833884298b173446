#pragma once

#include <optional>

#include <qcoro/qcorotask.h>
#include <QLocale>
#include <QObject>

#include "app/Global.h"

namespace veyrun {

// The one holder of the app's current locale; changing it stores the choice, turns the
// windows to the language's reading direction and reloads the message catalogues. UI
// thread only.
class AppController : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString localeName READ localeName NOTIFY localeChanged)
  Q_PROPERTY(bool bottomBarVisible READ bottomBarVisible NOTIFY bottomBarVisibleChanged)

 public:
  // Its name in the app's controller registry, which holds the one instance of the run.
  static constexpr const char* registryName = "AppController";

  explicit AppController(Global& global, QObject* parent = nullptr);

  [[nodiscard]] const std::optional<SupportedLocale>& locale() const { return current; }
  // "zh_CN"; empty while no locale is chosen.
  [[nodiscard]] QString localeName() const;
  [[nodiscard]] bool bottomBarVisible() const { return bottomBar; }

  void setLocale(const SupportedLocale& locale);
  Q_INVOKABLE void setLocaleTag(const QString& languageTag);
  Q_INVOKABLE void showBottomBar();
  Q_INVOKABLE void hideBottomBar();

  // The locale the app runs in, given the system's. A stored choice wins; on a
  // first start the system's language and country are mapped to a supported
  // locale, which is stored and returned (so the next start agrees).
  [[nodiscard]] SupportedLocale resolveLocale(const QLocale& system);
  // At start: takes the resolved locale and loads its catalogues (no log line).
  void startWith(const QLocale& system);

  // "zh_CN" for a locale: language, and "_" with the country when there is one.
  [[nodiscard]] static QString nameOf(const SupportedLocale& locale);

 Q_SIGNALS:
  void localeChanged();
  // After the catalogues of the latest change are loaded: texts read in C++
  // are current from here on.
  void textsLoaded();
  void bottomBarVisibleChanged();

 private:
  QCoro::Task<> loadTexts(SupportedLocale locale);

  Global& global;
  std::optional<SupportedLocale> current;
  bool bottomBar = true;
};

}  // namespace veyrun
