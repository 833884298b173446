// The module's screen kit and screens on the real QML files, offscreen, with QML animations
// on a clock the tests step and the shell's real navigator.
#include <memory>
#include <optional>
#include <vector>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest>

#include "BuildPath.h"
#include "kavo/generated/AppLocalizationsDelegate.h"
#include "kavo/route/KavoRoutes.h"
#include "kavo/ui/measure/MeasurePageWorld.h"
#include "kavo/ui/measure/MeasurePages.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "support/QuickWaits.h"
#include "support/ReadingDirection.h"
#include "support/SteppedAnimationDriver.h"
#include "widgets/UiDimens.h"

namespace veyrun {
namespace {

class KavoHarness : public QObject {
  Q_OBJECT
  Q_PROPERTY(int routeCount READ routeCount NOTIFY changed)

 public:
  explicit KavoHarness(Navigator& navigator, QQmlContext*& context)
      : navigator(navigator), context(context) {
    connect(&navigator, &Navigator::pushed, this, &KavoHarness::changed);
    connect(&navigator, &Navigator::popped, this, &KavoHarness::changed);
    connect(&navigator, &Navigator::replacedTop, this, &KavoHarness::changed);
  }

  // From now on QML animations move only on `step`.
  Q_INVOKABLE void holdAnimations() {
    if (!clock) {
      clock = std::make_unique<test::SteppedAnimationDriver>();
      clock->install();
    }
  }
  Q_INVOKABLE void step(int milliseconds) {
    if (clock) clock->step(milliseconds);
  }
  Q_INVOKABLE bool pushNamed(const QString& name) { return navigator.pushNamed(name); }
  [[nodiscard]] int routeCount() const { return static_cast<int>(navigator.routes().size()); }
  // Back to the root route, with nothing above it.
  Q_INVOKABLE void popToRoot() {
    while (navigator.pop()) {
    }
  }
  // The top route's page file; module routes come from the generator and carry no name.
  [[nodiscard]] Q_INVOKABLE QString topRoutePage() const {
    return navigator.routes().empty() ? QString() : navigator.routes().back().page.page.fileName();
  }
  [[nodiscard]] Q_INVOKABLE QVariantMap topRouteProperties() const {
    return navigator.routes().empty() ? QVariantMap() : navigator.routes().back().page.properties;
  }

  // A new point measurement world: `height` (a number, or null) stored as the device height
  // beforehand, the app in `localeName`. True once the receiver is connected and a project
  // is current.
  Q_INVOKABLE bool openMeasureWorld(const QVariant& height, const QString& localeName) {
    const QUrl root = QUrl::fromLocalFile(QString(VEYRUN_QML_SOURCE_DIR) + "/");
    kavo::MeasurePages::registerRoutes(root);
    // The point's detail page comes with its own screens; a stand-in shows the push.
    kavo::KavoRoutes::registerPage(
        QStringLiteral("/coord/CoordDetailPage"),
        QUrl::fromLocalFile(QString(QUICK_TEST_SOURCE_DIR) + "/PointDetailStandIn.qml"));
    worlds.push_back(std::make_unique<kavo::test::MeasurePageWorld>(
        navigator, root,
        height.isNull() || !height.isValid() ? std::nullopt : std::optional(height.toDouble()),
        localeName));
    worlds.back()->publish(*context);
    return worlds.back()->connected && worlds.back()->projectReady;
  }
  Q_INVOKABLE void feed(int from, int to) { world().feed(from, to); }
  // The index of the fixture's first sentence holding `text`.
  [[nodiscard]] Q_INVOKABLE int fixtureIndexOf(const QString& text) const {
    const QStringList lines = kavo::test::MeasurePageWorld::fixtureLines();
    for (int i = 0; i < lines.size(); ++i) {
      if (lines[i].contains(text)) return i;
    }
    return -1;
  }
  [[nodiscard]] Q_INVOKABLE int fixtureSize() const {
    return static_cast<int>(kavo::test::MeasurePageWorld::fixtureLines().size());
  }
  [[nodiscard]] Q_INVOKABLE QVariantMap pythonMean(int total) const {
    return kavo::test::MeasurePageWorld::pythonMean(total);
  }
  Q_INVOKABLE void pass(int milliseconds) {
    kavo::test::pass(world().clock, std::chrono::milliseconds(milliseconds));
  }
  [[nodiscard]] Q_INVOKABLE QVariantList storedPoints() { return world().storedPoints(); }
  [[nodiscard]] Q_INVOKABLE double storedDeviceHeight() { return world().storedDeviceHeight(); }
  [[nodiscard]] Q_INVOKABLE QStringList spoken() { return world().speech.spoken; }
  [[nodiscard]] Q_INVOKABLE QString toastText() { return world().toasts.toastText(); }
  [[nodiscard]] Q_INVOKABLE QColor toastColor() { return world().toasts.toastColor(); }
  [[nodiscard]] Q_INVOKABLE bool modalActive() { return world().modal.active(); }
  // The receiver goes away (no current receiver).
  Q_INVOKABLE void dropReceiver() { world().receivers.setDevice(nullptr); }
  // The app's language as the shell's locale holder sets it ("ar", "en"); the windows follow,
  // and the module's texts are in once this returns.
  Q_INVOKABLE bool setLanguage(const QString& languageTag) { return language.use(languageTag); }
  // Saves the window into the build's test artifacts.
  Q_INVOKABLE bool saveArtifact(QQuickItem* item, const QString& name) {
    if (!item || !item->window()) return false;
    return item->window()->grabWindow().save(QString(VEYRUN_TEST_ARTIFACTS_DIR) + "/" + name);
  }

 Q_SIGNALS:
  void changed();

 private:
  kavo::test::MeasurePageWorld& world() { return *worlds.back(); }

  Navigator& navigator;
  QQmlContext*& context;
  std::unique_ptr<test::SteppedAnimationDriver> clock;
  // Earlier worlds stay until the end: items of the last test may still be going away.
  std::vector<std::unique_ptr<kavo::test::MeasurePageWorld>> worlds;
  const kavo::l10n::AppLocalizationsDelegate moduleTexts;
  test::AppLanguage language{{&moduleTexts}};
};

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    veyrun::test::exposeWaits(engine);
    const QString pages = QString(QUICK_TEST_SOURCE_DIR);
    Routes::registerPage(QStringLiteral("/"), {QUrl::fromLocalFile(pages + "/Blank.qml"), {}});
    navigator.pushNamed(QStringLiteral("/"));
    dimens.setWindowSize(375, 667);
    rootContext = engine->rootContext();
    QQmlContext& context = *rootContext;
    provideAll(*context.engine(), navigator, dimens);
    context.setContextProperty(QStringLiteral("harness"), &harness);
    context.setContextProperty(QStringLiteral("kavoQmlDir"),
                               QUrl::fromLocalFile(QString(VEYRUN_QML_SOURCE_DIR) + "/kavo/ui/"));
  }

 private:
  Navigator navigator;
  UiDimens dimens;
  QQmlContext* rootContext = nullptr;
  KavoHarness harness{navigator, rootContext};
};

}  // namespace
}  // namespace veyrun

QUICK_TEST_MAIN_WITH_SETUP(kavo, veyrun::Setup)

#include "KavoQuickTest.moc"
