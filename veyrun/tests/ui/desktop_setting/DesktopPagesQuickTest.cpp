// The desktop settings and about pages on their real controllers, with the
// app's real catalogues behind the language switch.
#include <memory>
#include <vector>

#include <QFontDatabase>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest>

#include "BuildPath.h"
#include "app/AppController.h"
#include "app/Global.h"
#include "generated/EnglishLeftovers.h"
#include "generated/l10n/MessageSeam.h"
#include "support/QuickWaits.h"
#include "support/TempFolders.h"
#include "support/TestGlobal.h"
#include "ui/about/AboutPageFactory.h"
#include "ui/desktop_setting/DesktopController.h"

namespace veyrun {
namespace {

// One test function's app: global state in a temporary folder, the app
// controller and the desktop controller made as the shell makes it.
struct PagesWorld {
  explicit PagesWorld(const SupportedLocale& locale)
      : global(test::globalDeps(folders, secrets)), app(global), desktop(app) {
    app.setLocale(locale);
    desktop.onInit();
  }

  test::TempFolders folders;
  std::map<QString, QString> secrets;
  Global global;
  AppController app;
  DesktopController desktop;
};

class PagesHarness : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString appLocale READ appLocale NOTIFY changed)
  Q_PROPERTY(QString storedLanguage READ storedLanguage NOTIFY changed)
  // The desktop controller the shell gives the settings page.
  Q_PROPERTY(QObject* desktopController READ desktopController NOTIFY changed)

 public:
  // A fresh app in `language`-`country`; earlier worlds stay until the end,
  // as items of the last test may still be going away.
  Q_INVOKABLE void reset(const QString& language, const QString& country) {
    worlds.push_back(std::make_unique<PagesWorld>(SupportedLocale{language, country}));
    PagesWorld& world = *worlds.back();
    connect(&world.app, &AppController::localeChanged, this, &PagesHarness::changed);
    Q_EMIT changed();
  }
  // Saves what the window shows when VEYRUN_DESKTOP_PAGES_SCREENSHOTS names a
  // folder, so a person can look at the pages.
  Q_INVOKABLE bool saveScreenshot(QQuickItem* item, const QString& name) {
    const QString folder = qEnvironmentVariable("VEYRUN_DESKTOP_PAGES_SCREENSHOTS");
    if (folder.isEmpty() || !item || !item->window()) return false;
    return item->window()->grabWindow().save(folder + '/' + name + ".png");
  }

  // English texts that the current language replaces, none of which may show.
  Q_INVOKABLE QStringList englishLeftovers() const {
    return l10n::test::englishLeftovers(QString(VEYRUN_INTL_DIR) + "/messages_en.json");
  }
  // Font families that cover Arabic: without one the Arabic screenshots show boxes.
  Q_INVOKABLE QStringList arabicFontFamilies() const {
    return QFontDatabase::families(QFontDatabase::Arabic);
  }

  [[nodiscard]] QObject* desktopController() const {
    return worlds.empty() ? nullptr : &worlds.back()->desktop;
  }
  [[nodiscard]] QString appLocale() const {
    return worlds.empty() ? QString() : worlds.back()->app.localeName();
  }
  [[nodiscard]] QString storedLanguage() const {
    return worlds.empty()
               ? QString()
               : worlds.back()->global.prefs().text(QStringLiteral("languageCode")).value_or("");
  }

  // The installed package as the about page reads it.
  AboutPageFactory pages{[] { return PackageInfo{"veyrun", "3.2.1", "3021"}; }};

 Q_SIGNALS:
  void changed();

 private:
  std::vector<std::unique_ptr<PagesWorld>> worlds;
};

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    veyrun::test::exposeWaits(engine);
    // The app's catalogues answer the pages and load on a language change.
    veyrun::l10n::installMessageSeam({}, {});
    harness.reset(QStringLiteral("en"), {});
    QQmlContext& context = *engine->rootContext();
    context.setContextProperty(QStringLiteral("harness"), &harness);
    AboutPageFactory::provide(*engine, harness.pages);
  }

 private:
  PagesHarness harness;
};

}  // namespace
}  // namespace veyrun

QUICK_TEST_MAIN_WITH_SETUP(desktop_pages, veyrun::Setup)

#include "DesktopPagesQuickTest.moc"
