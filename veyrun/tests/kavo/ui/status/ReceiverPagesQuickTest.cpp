// The receiver's pages (status details, RTK settings, static station, file export, APN) on
// their real QML files and controllers, offscreen, over the receiver simulator, with QML
// animations on a clock the tests step and the shell's real navigator.
#include <memory>
#include <vector>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest>

#include "BuildPath.h"
#include "kavo/generated/AppLocalizationsDelegate.h"
#include "kavo/route/KavoRoutes.h"
#include "kavo/ui/common/ModalLayer.h"
#include "kavo/ui/status/ReceiverPages.h"
#include "kavo/ui/status/ReceiverPagesWorld.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "support/ProvidedSingletons.h"
#include "support/QuickWaits.h"
#include "support/ReadingDirection.h"
#include "support/SteppedAnimationDriver.h"
#include "widgets/UiDimens.h"

namespace veyrun {
namespace {

using Answer = emulator::ReceiverSimulator::Answer;

// One test function's world and the pages' factory on it.
struct PagesWorld {
  explicit PagesWorld(Navigator& navigator)
      : pages(kavo::ReceiverPages::Deps{
            .receivers = world.receivers,
            .projects = [this]() -> kavo::ProjectRepository& { return world.projects; },
            .configs = world.configs,
            .toasts = [this]() -> ToastService& { return world.toasts; },
            .modal = world.modal,
            .navigator = navigator,
            .registry = [this]() -> ControllerRegistry& { return world.registry; }}) {}
  kavo::test::ReceiverPagesWorld world;
  kavo::ReceiverPages pages;
};

class ReceiverHarness : public QObject {
  Q_OBJECT
  Q_PROPERTY(int routeCount READ routeCount NOTIFY changed)

 public:
  ReceiverHarness(Navigator& navigator, QQmlContext*& context)
      : navigator(navigator), context(context) {
    connect(&navigator, &Navigator::pushed, this, &ReceiverHarness::changed);
    connect(&navigator, &Navigator::popped, this, &ReceiverHarness::changed);
  }

  // A fresh world; `receiver` connects the simulator, `points` puts that many points in the
  // current project (none: a project without points).
  Q_INVOKABLE bool open(bool receiver, int points) {
    worlds.push_back(std::make_unique<PagesWorld>(navigator));
    auto& w = world();
    // The engine made the last world's singletons; these replace them.
    veyrun::test::clearSingletonsForNewWorld(*context->engine());
    kavo::ReceiverPages::provide(*context->engine(), worlds.back()->pages);
    kavo::ModalLayer::provide(*context->engine(), w.modal);
    veyrun::ToastService::provide(*context->engine(), w.toasts);
    if (!w.projects.currentProject()) return false;
    for (int n = 1; n <= points; ++n) {
      kavo::CoordPoint point;
      point.id = QStringLiteral("P%1").arg(n);
      point.name = point.id;
      point.type = QStringLiteral("input");
      point.originalCoordSystem = QStringLiteral("BLH");
      point.blh = kavo::BlhCoord{22.55, 113.9, 12.5};
      point.createdAt = QDateTime::fromMSecsSinceEpoch(1715954587042, Qt::UTC);
      point.updatedAt = point.createdAt;
      if (!w.addPoint(point)) return false;
    }
    if (receiver) w.connectReceiver();
    return true;
  }
  // How the simulator answers commands of `name`: "ack", "nack", "silent" or "failWrite".
  Q_INVOKABLE void answer(const QString& name, const QString& how) {
    const Answer answer = how == QLatin1String("ack")      ? Answer::ack
                          : how == QLatin1String("nack")   ? Answer::nack
                          : how == QLatin1String("silent") ? Answer::silent
                                                           : Answer::failWrite;
    world().simulator->setAnswer(name, answer);
  }
  // The simulator answers commands of `name` with these reply bodies.
  Q_INVOKABLE void reply(const QString& name, const QStringList& bodies) {
    world().simulator->setAnswer(name, Answer::replies, bodies);
  }
  // The receiver sends these sentence bodies as one chunk.
  Q_INVOKABLE void report(const QStringList& bodies) { world().report(bodies); }
  // The receiver sends chunks "chunk <from>" to "chunk <to>", one each.
  Q_INVOKABLE void sendChunks(int from, int to) {
    for (int n = from; n <= to; ++n)
      world().simulator->sendChunk(QStringLiteral("chunk %1").arg(n));
    world().drain();
  }
  [[nodiscard]] Q_INVOKABLE QStringList written(const QString& name) const {
    return worlds.back()->world.simulator ? worlds.back()->world.simulator->writtenNamed(name)
                                          : QStringList();
  }
  [[nodiscard]] Q_INVOKABLE QString pythonSentence(const QString& body) const {
    return kavo::test::pythonSentence(body);
  }
  Q_INVOKABLE void pass(int milliseconds) { world().pass(std::chrono::milliseconds(milliseconds)); }
  [[nodiscard]] Q_INVOKABLE bool toastVisible() { return world().toasts.toastVisible(); }
  [[nodiscard]] Q_INVOKABLE QString toastText() { return world().toasts.toastText(); }
  Q_INVOKABLE void hideToast() { world().toasts.hideToast(); }
  [[nodiscard]] Q_INVOKABLE bool modalActive() { return world().modal.active(); }
  [[nodiscard]] Q_INVOKABLE bool modalDismissible() { return world().modal.barrierDismissible(); }
  [[nodiscard]] Q_INVOKABLE QObject* modalDialog() {
    return world().modal.properties().value(QStringLiteral("dialog")).value<QObject*>();
  }
  Q_INVOKABLE void tapBarrier() { world().modal.tapBarrier(); }

  Q_INVOKABLE bool pushNamed(const QString& name) { return navigator.pushNamed(name); }
  Q_INVOKABLE void popToRoot() {
    while (navigator.pop()) {
    }
  }
  [[nodiscard]] int routeCount() const { return static_cast<int>(navigator.routes().size()); }
  // The top route's page file; module routes come from the generator and carry no name.
  [[nodiscard]] Q_INVOKABLE QString topRoutePage() const {
    return navigator.routes().empty() ? QString() : navigator.routes().back().page.page.fileName();
  }

  // The app's language as the shell's locale holder sets it ("ar", "en"); the windows follow,
  // and the module's texts are in once this returns.
  Q_INVOKABLE bool setLanguage(const QString& languageTag) { return language.use(languageTag); }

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
  // Saves the window into the build's test artifacts.
  Q_INVOKABLE bool saveArtifact(QQuickItem* item, const QString& name) {
    if (!item || !item->window()) return false;
    return item->window()->grabWindow().save(QString(VEYRUN_TEST_ARTIFACTS_DIR) + "/" + name);
  }

 Q_SIGNALS:
  void changed();

 private:
  const kavo::l10n::AppLocalizationsDelegate moduleTexts;
  test::AppLanguage language{{&moduleTexts}};
  kavo::test::ReceiverPagesWorld& world() { return worlds.back()->world; }

  Navigator& navigator;
  QQmlContext*& context;
  std::unique_ptr<test::SteppedAnimationDriver> clock;
  // Earlier worlds stay until the end: items of the last test may still be going away.
  std::vector<std::unique_ptr<PagesWorld>> worlds;
};

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    veyrun::test::exposeWaits(engine);
    const QString tests = QString(QUICK_TEST_SOURCE_DIR);
    Routes::registerPage(QStringLiteral("/"), {QUrl::fromLocalFile(tests + "/Root.qml"), {}});
    kavo::ReceiverPages::registerRoutes(QUrl::fromLocalFile(QString(VEYRUN_QML_SOURCE_DIR) + "/"));
    // The point creation page comes with its own screens; a stand-in shows the push.
    kavo::KavoRoutes::registerPage(QStringLiteral("/coord/CoordCreatePage"),
                                   QUrl::fromLocalFile(tests + "/PointCreateStandIn.qml"));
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
  ReceiverHarness harness{navigator, rootContext};
};

}  // namespace
}  // namespace veyrun

QUICK_TEST_MAIN_WITH_SETUP(receiver_pages, veyrun::Setup)

#include "ReceiverPagesQuickTest.moc"
