// Qt Quick Test of the two families' QML singletons under a localisation scope
// whose loads the test releases one by one.
#include <optional>

#include <QDir>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include "BuildPath.h"
#include "generated/l10n/AppLocalizationDelegate.h"
#include "generated/runtime/LocalisationScope.h"
#include "kavo/generated/AppLocalizationsDelegate.h"
#include "support/QuickWaits.h"

namespace {

using veyrun::l10n::LocaleId;

// Holds a delegate's load until the test opens it.
class Gate : public QObject {
  Q_OBJECT

 public:
  [[nodiscard]] bool isLoaded() const { return loaded; }
  void open() {
    opened = true;
    emit released();
  }
  void reset() { opened = loaded = false; }
  void markLoaded() {
    loaded = true;
    emit changed();
  }
  QCoro::Task<> passed() {
    if (!opened) co_await qCoro(this, &Gate::released);
  }

 signals:
  void released();
  void changed();

 private:
  bool opened = false;
  bool loaded = false;
};

// The family's real delegate, with its load held behind a gate.
template <class Delegate>
class GatedDelegate : public Delegate {
 public:
  explicit GatedDelegate(Gate& gate) : gate(gate) {}
  QCoro::Task<> load(LocaleId locale) const override {
    co_await gate.passed();
    co_await Delegate::load(std::move(locale));
    gate.markLoaded();
  }

 private:
  Gate& gate;
};

// What the QML test drives: a language change and the release of each load.
class LocaleSwitch : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool appLoaded READ appLoaded NOTIFY changed)
  Q_PROPERTY(bool moduleLoaded READ moduleLoaded NOTIFY changed)
  Q_PROPERTY(bool done READ isDone NOTIFY changed)

 public:
  LocaleSwitch() : scope({&appDelegate, &moduleDelegate}, {}) {
    connect(&appGate, &Gate::changed, this, &LocaleSwitch::changed);
    connect(&moduleGate, &Gate::changed, this, &LocaleSwitch::changed);
  }
  void registerQmlModules() const {
    appDelegate.registerQmlModule();
    moduleDelegate.registerQmlModule();
  }
  [[nodiscard]] bool appLoaded() const { return appGate.isLoaded(); }
  [[nodiscard]] bool moduleLoaded() const { return moduleGate.isLoaded(); }
  [[nodiscard]] bool isDone() const { return done; }

  Q_INVOKABLE void start(const QString& language, const QString& country) {
    appGate.reset();
    moduleGate.reset();
    done = false;
    running.emplace(change(LocaleId::fromCodes(language, {}, country)));
  }
  Q_INVOKABLE void releaseApp() { appGate.open(); }
  Q_INVOKABLE void releaseModule() { moduleGate.open(); }
  // Saves the part of the window that `item` covers as test-artifacts/<name>.png,
  // so a person can see whether the CJK font draws the texts.
  Q_INVOKABLE bool saveScreenshot(QQuickItem* item, const QString& name) const {
    if (!item || !item->window()) return false;
    const QString folder = QString::fromUtf8(VEYRUN_TEST_ARTIFACTS_DIR);
    // A name may hold a sub-folder, such as "i18n/kavo-de-cors".
    QDir().mkpath(QFileInfo(QDir(folder).filePath(name)).path());
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return item->window()
        ->grabWindow()
        .copy(area.toRect())
        .save(QDir(folder).filePath(name + ".png"));
  }

 signals:
  void changed();

 private:
  QCoro::Task<> change(LocaleId locale) {
    co_await scope.setLocale(std::move(locale));
    done = true;
    emit changed();
  }

  Gate appGate;
  Gate moduleGate;
  GatedDelegate<veyrun::l10n::AppLocalizationDelegate> appDelegate{appGate};
  GatedDelegate<kavo::l10n::AppLocalizationsDelegate> moduleDelegate{moduleGate};
  veyrun::l10n::LocalisationScope scope;
  std::optional<QCoro::Task<>> running;
  bool done = false;
};

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    veyrun::test::exposeWaits(engine);
    localeSwitch.registerQmlModules();
    engine->rootContext()->setContextProperty(QStringLiteral("localeSwitch"), &localeSwitch);
  }

 private:
  LocaleSwitch localeSwitch;
};

}  // namespace

QUICK_TEST_MAIN_WITH_SETUP(catalogue_bindings, Setup)

#include "QmlBindingTestMain.moc"
