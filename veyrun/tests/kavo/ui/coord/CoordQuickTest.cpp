// The coordinate point pages on their real QML files, offscreen, with real mouse, touch and
// key events: the module's store in a temporary folder with the transformation stand-in
// computing with PROJ, a loopback tile server, a scripted camera and the shell's navigator.
#include <memory>
#include <vector>

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest>

#include "BuildPath.h"
#include "FakeCameraProvider.h"
#include "TileServerStandIn.h"
#include "app/Preferences.h"
#include "generated/l10n/AppLocalizationDelegate.h"
#include "kavo/data/ProjectRepository.h"
#include "kavo/generated/AppLocalizationsDelegate.h"
#include "kavo/route/KavoRoutes.h"
#include "kavo/support/TransformationStandIn.h"
#include "kavo/ui/common/ModalLayer.h"
#include "kavo/ui/coord/CoordPages.h"
#include "kavo/ui/coord/maps/CoordShowController.h"
#include "kavo/ui/coord/maps/TileMapItem.h"
#include "kavo/ui/coord/photo/QtCameraProvider.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "support/MemorySecureStore.h"
#include "support/ProvidedSingletons.h"
#include "support/QuickWaits.h"
#include "support/ReadingDirection.h"
#include "support/TempFolders.h"
#include "widgets/UiDimens.h"
#include "widgets/dialog/QtTimerSource.h"
#include "widgets/overlay/ToastService.h"

namespace kavo::test {
namespace {

// One test's world: a current project on the 114 E zone, the pages' services over it.
struct CoordPagesWorld {
  // Hands the pages their services as callbacks that run when a page asks, so they see the
  // members' values at that moment. The body then points the map at the loopback tile server and
  // makes the project current.
  CoordPagesWorld(veyrun::Navigator& navigator, const QUrl& root, bool realCamera)
      : preferences(folders.path("prefs.ini")),
        pages(CoordPageDeps{
            .projects = [this]() -> ProjectRepository& { return projects; },
            .toasts = [this]() -> veyrun::ToastService& { return toasts; },
            .modal = modal,
            .navigator = navigator,
            .preferences = [this]() -> const veyrun::Preferences& { return preferences; },
            .root = root,
            .localeName = [] { return QStringLiteral("en_US"); },
            .camera = [this, realCamera]() -> std::unique_ptr<CameraProvider> {
              // The flags are read each time a camera is made, so setCamera affects the cameras
              // created after it and not one already open.
              if (realCamera) return std::make_unique<QtCameraProvider>();
              auto camera = std::make_unique<FakeCameraProvider>();
              camera->captureFails = captureFails;
              camera->startError = startError;
              if (noCamera) camera->names.clear();
              return camera;
            },
            .capturePath =
                [this] {
                  // The counter gives each capture its own file: capture-0.jpg, then
                  // capture-1.jpg, so a later photo does not overwrite an earlier one.
                  return folders.path("temp") + QStringLiteral("/capture-%1.jpg").arg(next++);
                }}) {
    preferences.setText(tileBaseAddressPreference.key, tiles.base());
    auto config = CoordinateSystemConfig::defaultConfig();
    // The points of openWorld lie near longitude 114.1, close to this central meridian.
    config =
        config.copyWith({.projection = config.projection.copyWith({.centralMeridian = 114.0})});
    auto made = projects.projectBuilder().setName(QStringLiteral("zone")).create(config);
    // The project is applied only if it could be created. Either failure leaves ready false, which
    // openWorld passes on to the QML test.
    ready = made && projects.applyProject(*made);
  }

  TransformationSettings settings() const {
    TransformationSettings s;
    s.port = standIn.port();
    s.timeoutMs = 1500;
    return s;
  }

  // Members are built in this order and destroyed in reverse. The folders come first because later
  // members keep files in them, and pages comes after the services its callbacks reach, so it is
  // gone before they are.
  veyrun::test::TempFolders folders;
  std::map<QString, QString> entries;
  veyrun::test::MemorySecureStore secrets{entries};
  TransformationStandIn standIn;
  ProjectRepository projects{secrets, settings()};
  veyrun::QtTimerSource timers;
  veyrun::ToastService toasts{timers};
  ModalLayer modal;
  TileServerStandIn tiles;
  veyrun::Preferences preferences;
  bool captureFails = false;
  bool noCamera = false;
  std::optional<CameraError> startError;
  int next = 0;
  CoordPages pages;
  bool ready = false;
};

class CoordHarness : public QObject {
  Q_OBJECT

 public:
  // The context is taken as a reference to the pointer, because that pointer is still null at
  // construction and is set when the engine becomes available.
  CoordHarness(veyrun::Navigator& navigator, QQmlContext*& context)
      : navigator(navigator), context(context) {}

  // A new world with `points` stored points; the camera scripted unless `realCamera`.
  Q_INVOKABLE bool openWorld(int points, bool realCamera) {
    const QUrl root = QUrl::fromLocalFile(QString(VEYRUN_QML_SOURCE_DIR) + "/");
    CoordPages::registerRoutes(root);
    // From here on world() means the new one, so the singletons provided below belong to it.
    worlds.push_back(std::make_unique<CoordPagesWorld>(navigator, root, realCamera));
    auto& w = world();
    // The engine made the last world's singletons; these replace them.
    veyrun::test::clearSingletonsForNewWorld(*context->engine());
    provideAll(*context->engine(), w.pages, w.modal, w.toasts);
    for (int i = 0; i < points; ++i) {
      CoordPoint point;
      point.id = QStringLiteral("p%1").arg(i + 1);
      point.name = QStringLiteral("P%1").arg(i + 1);
      point.type = QStringLiteral("measuring");
      point.originalCoordSystem = QStringLiteral("BLH");
      // Each point lies a little north-east of the one before and 1 m higher: the third, p3, is at
      // 22.6008, 114.101 with height 102.
      point.blh = BlhCoord{22.6 + 0.0004 * i, 114.1 + 0.0005 * i, 100.0 + i};
      point.deviceHeight = 1.5;
      point.createdAt = QDateTime::currentDateTime();
      point.updatedAt = point.createdAt;
      // Waiting for each point before adding the next keeps the stored order p1, p2, p3. The first
      // failure ends the setup with false.
      if (!QCoro::waitFor(w.projects.addPoint(point))) return false;
    }
    return w.ready;
  }
  Q_INVOKABLE void setCamera(bool captureFails, bool noCamera, const QString& startErrorCode) {
    world().captureFails = captureFails;
    world().noCamera = noCamera;
    // An empty code means the camera starts normally. Any other text becomes the code of the start
    // error.
    world().startError =
        startErrorCode.isEmpty()
            ? std::nullopt
            : std::optional(CameraError{startErrorCode, QStringLiteral("refused")});
  }
  Q_INVOKABLE void setService(bool up) { world().standIn.setComputing(up); }
  Q_INVOKABLE bool pushNamed(const QString& name, const QVariant& argument = {}) {
    return navigator.pushNamed(name, argument);
  }
  Q_INVOKABLE void popToRoot() {
    // Runs until the navigator refuses to pop, so the number of open pages need not be known.
    while (navigator.pop()) {
    }
  }
  [[nodiscard]] Q_INVOKABLE int routeCount() const {
    return static_cast<int>(navigator.routes().size());
  }
  [[nodiscard]] Q_INVOKABLE QString topRoutePage() const {
    // With no routes the answer is an empty text, since back() must not be called on an empty
    // list.
    return navigator.routes().empty() ? QString() : navigator.routes().back().page.page.fileName();
  }
  [[nodiscard]] Q_INVOKABLE QString toastText() const { return world().toasts.toastText(); }
  [[nodiscard]] Q_INVOKABLE bool modalActive() const { return world().modal.active(); }
  Q_INVOKABLE bool modalBack() { return world().modal.back(); }
  Q_INVOKABLE void modalTapBarrier() { world().modal.tapBarrier(); }
  // The stored points of the project in their order, as maps of their members.
  [[nodiscard]] Q_INVOKABLE QVariantList storedPoints() const {
    QVariantList out;
    // Looks the project up again by id instead of using the held copy's points, and gives an empty
    // list if the lookup fails or finds nothing.
    auto project = world().projects.findProjectById(world().projects.heldProject()->projectId);
    if (!project || !*project) return out;
    for (const CoordPoint& p : (*project)->points) {
      QVariantMap m{{"id", p.id}, {"name", p.name}, {"type", p.type}};
      // The keys of a form are present only if the point has that form, so a test can tell a
      // missing coordinate from a zero one.
      if (p.blh) m.insert({{"b", p.blh->b}, {"l", p.blh->l}, {"h", p.blh->h}});
      if (p.enu) m.insert({{"e", p.enu->e}, {"n", p.enu->n}, {"u", p.enu->u}});
      if (p.ecef) m.insert({{"x", p.ecef->x}, {"z", p.ecef->z}});
      if (p.deviceHeight) m.insert("deviceHeight", *p.deviceHeight);
      QStringList names;
      for (const QString& path : p.imagePaths) names << path;
      m.insert("images", names);
      out << m;
    }
    return out;
  }
  // Files in the point's photo folder.
  [[nodiscard]] Q_INVOKABLE QStringList photoFiles(const QString& pointId) const {
    // Sorted by name for a stable comparison. A point without a photo folder gives an empty list.
    return QDir(world().folders.path("support") + "/kavo/coordinateRes/" + pointId + "/images")
        .entryList(QDir::Files, QDir::Name);
  }
  // Serves the tiles a map of this size would want at that place and zoom.
  Q_INVOKABLE int serveTilesFor(double latitude, double longitude, double zoom, double width,
                                double height) {
    CoordShowController show({}, world().preferences, QStringLiteral("en_US"));
    // This map item is never shown. It gets the same templates and subdomains as the real page and
    // is asked which addresses it wants, so the test needs no tile arithmetic of its own.
    TileMapItem probe;
    probe.setSize({width, height});
    probe.setLatitude(latitude);
    probe.setLongitude(longitude);
    probe.setZoom(zoom);
    probe.setSubdomains(show.subdomains());
    probe.setLayerTemplates(show.layerTemplates());
    const QStringList wanted = probe.wantedAddresses();
    // Only the path is registered, because the server matches requests by path. The count returned
    // is that of the wanted tiles, not of the requests made.
    for (const QString& address : wanted) world().tiles.serve(QUrl(address).path());
    return static_cast<int>(wanted.size());
  }
  [[nodiscard]] Q_INVOKABLE int tileRequests() const {
    return static_cast<int>(world().tiles.requests().size());
  }
  // The app's language as the shell's locale holder sets it ("ar", "en"); the windows follow,
  // and the module's and the app's texts are in once this returns.
  Q_INVOKABLE bool setLanguage(const QString& languageTag) { return language.use(languageTag); }
  Q_INVOKABLE bool saveArtifact(QQuickItem* item, const QString& name) {
    // An item outside a window has nothing to grab. A failed write of the image also comes back as
    // false.
    if (!item || !item->window()) return false;
    QDir().mkpath(QString(VEYRUN_TEST_ARTIFACTS_DIR));
    return item->window()->grabWindow().save(QString(VEYRUN_TEST_ARTIFACTS_DIR) + "/" + name);
  }

 private:
  // Needs at least one opened world, as back() on an empty vector is undefined.
  [[nodiscard]] CoordPagesWorld& world() const { return *worlds.back(); }

  veyrun::Navigator& navigator;
  QQmlContext*& context;
  // Earlier worlds stay until the end: items of the last test may still be going away.
  std::vector<std::unique_ptr<CoordPagesWorld>> worlds;
  const kavo::l10n::AppLocalizationsDelegate moduleTexts;
  const veyrun::l10n::AppLocalizationDelegate appTexts;
  // Holds the addresses of the two text delegates, so it is declared after them and destroyed
  // before them.
  veyrun::test::AppLanguage language{{&moduleTexts, &appTexts}};
};

// Prepares what the QML tests share. Qt Quick Test calls qmlEngineAvailable with the engine before
// the QML test runs, and the slot registers the texts and the start page, opens that page, and
// publishes the navigator, the dimensions and the harness.
class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    veyrun::test::exposeWaits(engine);
    // The photo dialog and gallery take "Save" and "Delete" from the app's texts.
    veyrun::l10n::AppLocalizationDelegate().registerQmlModule();
    const QString pages = QString(QUICK_TEST_SOURCE_DIR);
    // The start route has to be registered before it is pushed. It stays beneath the pages that
    // the tests open.
    veyrun::Routes::registerPage(QStringLiteral("/"),
                                 {QUrl::fromLocalFile(pages + "/Blank.qml"), {}});
    navigator.pushNamed(QStringLiteral("/"));
    dimens.setWindowSize(375, 667);
    // Filling this pointer also gives the harness its context, since the harness holds a reference
    // to it.
    rootContext = engine->rootContext();
    provideAll(*rootContext->engine(), navigator, dimens);
    rootContext->setContextProperty(QStringLiteral("harness"), &harness);
  }

 private:
  veyrun::Navigator navigator;
  veyrun::UiDimens dimens;
  // Declared before the harness, which binds a reference to it.
  QQmlContext* rootContext = nullptr;
  CoordHarness harness{navigator, rootContext};
};

}  // namespace
}  // namespace kavo::test

// Supplies main() and creates the Setup object. The moc file is included below it because the
// Q_OBJECT classes are defined in this source file and not in a header.
QUICK_TEST_MAIN_WITH_SETUP(coordpoints, kavo::test::Setup)

#include "CoordQuickTest.moc"
