#include "kavo/KavoStartup.h"

#include <optional>

#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQmlEngine>

#include "app/AppController.h"
#include "app/AppLifetime.h"
#include "app/Global.h"
#include "app/TypedPreferences.h"
#include "flavors/Flavor.h"
#include "kavo/KavoModule.h"
#include "kavo/route/KavoRoutes.h"
#include "kavo/rtk/RtkHelper.h"
#include "kavo/ui/common/ModalLayer.h"
#include "kavo/ui/status/StatusFloatingWindow.h"
#include "kavo/ui/status/rtk_data/RtkDataModel.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "support/TestGlobal.h"
#include "support/TestTimeout.h"
#include "utils/AppInstance.h"
#include "widgets/dialog/QtTimerSource.h"

namespace kavo::test {
namespace {

// The entry's wiring: the hook the shell calls after consent is the module's start, with the
// build's edition, the test flag and the shell's navigator.
class KavoStartupTest : public ::testing::Test {
 protected:
  KavoStartupTest() {
    veyrun::F::resetForTest();
    veyrun::F::setAppFlavor(veyrun::Flavor::Pimra);
    veyrun::Global::install(
        std::make_unique<veyrun::Global>(veyrun::test::globalDeps(folders, secrets)));
  }
  // Whatever a test registered goes on every exit, a failed assertion's included.
  ~KavoStartupTest() override {
    KavoRoutes::clearPages();
    veyrun::Routes::clearRegistrations();
    veyrun::Global::install(nullptr);
    veyrun::F::resetForTest();
  }

  veyrun::test::TempFolders folders;
  std::map<QString, QString> secrets;
  // The run's timers, which outlive the module.
  veyrun::QtTimerSource timers;
};

TEST_F(KavoStartupTest, TheShellsInitKavoStartsTheComposedModule) {
  veyrun::AppController app(veyrun::Global::instance());
  veyrun::Navigator navigator;
  QQmlEngine engine;
  std::optional<KavoStartup> kavo;
  kavo.emplace(app, navigator, *engine.rootContext(), timers);
  // The window's content finds the module's modal layer, the run's installed one.
  EXPECT_EQ(ModalLayer::provided(engine), &ModalLayer::instance());
  EXPECT_FALSE(Kavo::instance().isStarted()) << "only the consent starts it";

  kavo->start(true);
  EXPECT_TRUE(Kavo::instance().isStarted());
  EXPECT_EQ(Kavo::instance().edition(), veyrun::KavoEdition::pimra);
  EXPECT_TRUE(Kavo::instance().isTest());
  // The module's objects are installed for the run, no receiver yet and the receiver debug
  // page's handle unbound, and none of them stays installed after the run's end.
  ASSERT_NE(veyrun::AppInstance<KavoRepository>::find(), nullptr);
  EXPECT_EQ(KavoRepository::instance().device(), nullptr);
  ASSERT_NE(veyrun::AppInstance<RtkHelper>::find(), nullptr);
  EXPECT_EQ(RtkHelper::instance().connection(), nullptr);

  kavo.reset();
  EXPECT_EQ(veyrun::AppInstance<KavoRepository>::find(), nullptr);
  EXPECT_EQ(veyrun::AppInstance<RtkHelper>::find(), nullptr);
  EXPECT_EQ(veyrun::AppInstance<Kavo>::find(), nullptr);
}

// The point measurement page is in the module's route table with its QML in the app's
// resources, and the page finds the maker of its controller.
TEST_F(KavoStartupTest, TheShellsCompositionOffersThePointMeasurementPage) {
  veyrun::AppController app(veyrun::Global::instance());
  veyrun::Navigator navigator;
  QQmlEngine engine;
  std::optional<KavoStartup> kavo;
  kavo.emplace(app, navigator, *engine.rootContext(), timers);
  auto* pages = MeasurePages::provided(engine);
  ASSERT_NE(pages, nullptr);
  const auto spec = veyrun::Routes::onGenerateRoute({QStringLiteral("/PointMeasurePage"), {}});
  ASSERT_TRUE(spec);
  EXPECT_EQ(spec->page.page, QUrl(QStringLiteral("qrc:/kavo/ui/measure/PointMeasurePage.qml")));
  QUrl labels;
  ASSERT_TRUE(QMetaObject::invokeMethod(pages, "schematicLabels", Q_RETURN_ARG(QUrl, labels)));
  EXPECT_EQ(labels.scheme(), QStringLiteral("qrc"));
  EXPECT_TRUE(labels.path().startsWith(QStringLiteral("/kavo/assets/images/")));
  kavo.reset();
}

// The coordinate-system page is in the module's route table with its QML in the app's
// resources, and the page finds the maker of its controller.
TEST_F(KavoStartupTest, TheShellsCompositionOffersTheCoordinateSystemPage) {
  veyrun::AppController app(veyrun::Global::instance());
  veyrun::Navigator navigator;
  QQmlEngine engine;
  std::optional<KavoStartup> kavo;
  kavo.emplace(app, navigator, *engine.rootContext(), timers);
  EXPECT_NE(CoordSystemScreens::provided(engine), nullptr);
  const auto spec = veyrun::Routes::onGenerateRoute(
      {QStringLiteral("/coord/CoordSystemPage"), QVariantMap{{"createMode", true}}});
  ASSERT_TRUE(spec);
  EXPECT_EQ(spec->page.page, QUrl(QStringLiteral("qrc:/kavo/ui/coord/system/CoordSystemPage.qml")));
  EXPECT_EQ(spec->page.properties.value("createMode"), QVariant(true));
  kavo.reset();
}

// The project pages are in the module's route table with their QML in the app's resources,
// and the pages find the maker of their controllers.
TEST_F(KavoStartupTest, TheShellsCompositionOffersTheProjectPages) {
  veyrun::AppController app(veyrun::Global::instance());
  veyrun::Navigator navigator;
  QQmlEngine engine;
  std::optional<KavoStartup> kavo;
  kavo.emplace(app, navigator, *engine.rootContext(), timers);
  EXPECT_NE(ProjectScreens::provided(engine), nullptr);
  const std::vector<std::pair<QString, QString>> pages{
      {"/allProjectsPage", "qrc:/kavo/ui/project/AllProjectsPage.qml"},
      {"/CreateRTKProject", "qrc:/kavo/ui/project/ProjectCreatePage.qml"},
      {"/ProjectDetailPage", "qrc:/kavo/ui/project/ProjectDetailPage.qml"},
      {"/coord/ProjectExportPage", "qrc:/kavo/ui/file/ProjectExportPage.qml"}};
  for (const auto& [route, file] : pages) {
    const auto spec = veyrun::Routes::onGenerateRoute({route, {}});
    ASSERT_TRUE(spec) << route.toStdString();
    EXPECT_EQ(spec->page.page, QUrl(file));
  }
  const auto detail = veyrun::Routes::onGenerateRoute(
      {QStringLiteral("/ProjectDetailPage"), QVariantMap{{"projectId", "p-1"}}});
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->page.properties.value("projectId"), QVariant(QStringLiteral("p-1")));
  kavo.reset();
}

// The CORS settings page is in the module's route table with its QML in the app's resources,
// the page finds the maker of its form, and the window's overlay finds the module's floating
// status window, which the module's start shows when the stored configuration says so.
TEST_F(KavoStartupTest, TheShellsCompositionOffersTheCorsPageAndTheStatusWindow) {
  veyrun::TypedPreferences(veyrun::Global::instance().prefs())
      .setBoolean(QStringLiteral("config_show_status_window"), true);
  veyrun::AppController app(veyrun::Global::instance());
  veyrun::Navigator navigator;
  QQmlEngine engine;
  std::optional<KavoStartup> kavo;
  kavo.emplace(app, navigator, *engine.rootContext(), timers);
  EXPECT_NE(CorsPages::provided(engine), nullptr);
  const auto spec = veyrun::Routes::onGenerateRoute({QStringLiteral("/CORSSettingsPage"), {}});
  ASSERT_TRUE(spec);
  EXPECT_EQ(spec->page.page,
            QUrl(QStringLiteral("qrc:/kavo/ui/settings/cors/CORSSettingsPage.qml")));
  auto* window = StatusFloatingWindow::provided(engine);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->entryActive());
  kavo->start(false);
  // The start inserted the window's entry; the overlay builds it on its next frame.
  EXPECT_TRUE(window->entryActive());
  EXPECT_FALSE(window->isShowing());
  kavo.reset();
}

// The receiver's pages (status details, RTK settings, static station, file export, APN) are
// in the module's route table with their QML in the app's resources, and the pages find the
// maker of their controllers, which works on the module's repository.
TEST_F(KavoStartupTest, TheShellsCompositionOffersTheReceiversPages) {
  veyrun::AppController app(veyrun::Global::instance());
  veyrun::Navigator navigator;
  QQmlEngine engine;
  std::optional<KavoStartup> kavo;
  kavo.emplace(app, navigator, *engine.rootContext(), timers);
  const std::vector<std::pair<QString, QString>> pages{
      {"/StatusDetailsPage", "qrc:/kavo/ui/status/StatusDetailsPage.qml"},
      {"/RTKSettingsPage", "qrc:/kavo/ui/settings/RTKSettingsPage.qml"},
      {"/StaticMeasurePage", "qrc:/kavo/ui/measure/StaticStationPage.qml"},
      {"/FileExportPage", "qrc:/kavo/ui/measure/FileExportPage.qml"},
      {"/ApnSettingsPage", "qrc:/kavo/ui/settings/apn/ApnSettingsPage.qml"}};
  for (const auto& [route, file] : pages) {
    const auto spec = veyrun::Routes::onGenerateRoute({route, {}});
    ASSERT_TRUE(spec) << route.toStdString();
    EXPECT_EQ(spec->page.page, QUrl(file));
  }
  auto* maker = ReceiverPages::provided(engine);
  ASSERT_NE(maker, nullptr);
  QObject owner;
  RtkDataModel* view = maker->createDataView(&owner);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->parent(), &owner);
  EXPECT_EQ(view->count(), 0);
  kavo.reset();
}

// The module started as the app starts it, on the simulated receiver of the debug page: its
// SIM's APN "12345" is none of the packaged database's names for its operator 222/01, so the
// module's message dialog asks to change it, and its confirmation opens the APN page above
// the root.
TEST_F(KavoStartupTest, TheSimulatedReceiversWrongApnShowsTheHintThatOpensTheApnPage) {
  veyrun::Routes::clearRegistrations();
  veyrun::Routes::registerPage("/", {QUrl("qrc:/test/Root.qml"), {}});
  veyrun::AppController app(veyrun::Global::instance());
  veyrun::Navigator navigator;
  QQmlEngine engine;
  std::optional<KavoStartup> kavo;
  kavo.emplace(app, navigator, *engine.rootContext(), timers);
  ASSERT_TRUE(navigator.pushNamed("/"));
  kavo->start(false);
  RtkHelper::instance().connectTestDevice();

  ModalLayer& layer = ModalLayer::instance();
  const auto dialog = [&layer]() -> MessageDialog* {
    return qobject_cast<MessageDialog*>(
        layer.properties().value(QStringLiteral("dialog")).value<QObject*>());
  };
  ASSERT_TRUE(
      veyrun::test::waitUntil([&] { return dialog() != nullptr; }, 3 * veyrun::test::longWait));
  EXPECT_EQ(layer.source(), QUrl(QStringLiteral("KavoMessageDialog.qml")));
  EXPECT_EQ(dialog()->title(), "APN Parameter exception");
  EXPECT_EQ(dialog()->contentSource(), QUrl(QStringLiteral("KavoMessageText.qml")));
  EXPECT_EQ(dialog()->contentProperties().value(QStringLiteral("text")).toString(),
            "KAVO APN parameter may be incorrect, change it?");

  dialog()->confirm();
  EXPECT_FALSE(layer.active());
  ASSERT_EQ(navigator.routes().size(), 2u);
  EXPECT_EQ(navigator.routes().front().name, "/");
  EXPECT_EQ(navigator.routes().back().page.page,
            QUrl(QStringLiteral("qrc:/kavo/ui/settings/apn/ApnSettingsPage.qml")));
  kavo.reset();
}

}  // namespace
}  // namespace kavo::test
