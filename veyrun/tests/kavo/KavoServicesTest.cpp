// The module's services as the app composes them: after consent the module start runs the
// voice announcements on the configuration, the device reports on the test base of the
// development environment, and the receiver repository answers from the packaged APN
// database.
#include "kavo/KavoServices.h"

#include <optional>

#include <gtest/gtest.h>

#include <QQmlEngine>

#include "app/AppController.h"
#include "app/AppLifetime.h"
#include "app/Global.h"
#include "common/support/SqliteShell.h"
#include "flavors/Flavor.h"
#include "kavo/KavoModule.h"
#include "kavo/KavoStartup.h"
#include "orvel_aiot/FakeAiotCloud.h"
#include "route/Routes.h"
#include "support/TestGlobal.h"
#include "support/TestTimeout.h"
#include "widgets/dialog/QtTimerSource.h"

namespace kavo::test {
namespace {

class KavoServicesTest : public ::testing::Test {
 protected:
  KavoServicesTest() {
    veyrun::F::resetForTest();
    veyrun::F::setAppFlavor(veyrun::Flavor::Pimra);
    auto deps = veyrun::test::globalDeps(folders, secrets);
    deps.settings.hosts.testHost = cloud.host();
    deps.settings.hosts.prodHost = "127.0.0.1:9";
    deps.settings.casterHost = "127.0.0.7";
    veyrun::Global::install(std::make_unique<veyrun::Global>(std::move(deps)));
  }
  ~KavoServicesTest() override {
    veyrun::Global::install(nullptr);
    veyrun::F::resetForTest();
  }

  veyrun::test::TempFolders folders;
  std::map<QString, QString> secrets;
  orvel_aiot::test::FakeAiotCloud cloud;
  // The run's timers, which outlive the module.
  veyrun::QtTimerSource timers;
};

TEST_F(KavoServicesTest, theShellsModuleStartRunsTheComposedServices) {
  veyrun::AppController app(veyrun::Global::instance());
  veyrun::Navigator navigator;
  QQmlEngine engine;
  std::optional<KavoStartup> kavo;
  kavo.emplace(app, navigator, *engine.rootContext(), timers);
  KavoServices& services = KavoServices::instance();
  EXPECT_EQ(services.reports().aiotClient(), nullptr) << "only the consent starts them";
  EXPECT_FALSE(services.tts().enabled().has_value());

  kavo->start(true);
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return services.tts().enabled().has_value(); }));
  EXPECT_EQ(services.tts().enabled(), true);

  orvel_aiot::AiotClient* client = services.reports().aiotClient();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->uri().toString(), "http://" + cloud.host() + "/aiot/api/device/slam/save");
  auto sent = veyrun::test::await(client->reportDeviceInfo(orvel_aiot::DeviceInfo{
      .serialNo = "SN-A", .deviceTypeName = "KAVO100", .deviceAttributeData = "a"}));
  ASSERT_TRUE(sent && *sent);
  ASSERT_EQ(cloud.requests.size(), 1u);

  auto rows = veyrun::test::await(KavoRepository::instance().apnReader().getCosaList("460", "00"));
  ASSERT_TRUE(rows && *rows);
  ASSERT_EQ((*rows)->size(), 1);
  EXPECT_EQ((*rows)->front().apnList.front().accessPointName, "cmnet");

  // The module configuration is the one of the app's preference store.
  (*services.configs().get<StatusFloatingWindowConfig>())->setShow(true);
  EXPECT_EQ(veyrun::Global::instance().prefs().text("config_show_status_window"), "true");
  // The first CORS configuration seeds the two casters on the caster-host setting.
  auto cors = veyrun::test::await(services.configs().getConfig<CorsConfig>());
  ASSERT_TRUE(cors) << cors.error().detail.toStdString();
  const auto casters = veyrun::test::sqliteShell(folders.path("support") + "/kavo/kavo.realm",
                                                 "select name, host, port from CorsServer");
  EXPECT_EQ(casters.out,
            QStringLiteral("千寻定位 CGCS2000|127.0.0.7|8003\n千寻位置 WGS84|127.0.0.7|8002"));
  kavo.reset();
}

}  // namespace
}  // namespace kavo::test
