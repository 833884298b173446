/*
 * Checks how route names and arguments become pages on the Navigator, and what is logged on the
 * way. The fixture registers small builders in the static Routes table, attaches a RouteGuard as
 * observer and pushes the home page, so each fixture test starts with one route. Tests then push,
 * replace or pop and read the result from navigator.routes(), the navigator's signals and the log
 * file in a temporary folder. A name that is not registered or a builder that returns no page must
 * leave the stack as it was.
 */
#include "route/Routes.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include "route/Navigator.h"
#include "route/RouteGuard.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"

namespace veyrun {
namespace {

const QUrl loginPage(QStringLiteral("qrc:/test/Login.qml"));
const QUrl settingsPage(QStringLiteral("qrc:/test/Settings.qml"));

// A scanner stand-in: the real device type registers its own builder later.
QVariantMap scanner() {
  return {{"sn", "PELLAR220400089"}, {"password", "ap-secret-1"}};
}

class RoutesTest : public ::testing::Test {
 protected:
  RoutesTest() {
    Routes::clearRegistrations();
    Routes::registerPage("/", {QUrl("qrc:/test/Home.qml"), {}});
    Routes::registerPage("/login", {loginPage, {}});
    // This builder accepts whatever it gets: an argument that is not a map becomes an empty one
    // through toMap(), so device is then an invalid value.
    Routes::registerArgumentPage("/settings", [](const QVariant& argument) {
      const QVariantMap map = argument.toMap();
      return std::optional<PageSpec>(
          {settingsPage,
           {{"device", map.value("device")}, {"shouldLeadWifi", Routes::shouldLeadWifi(map)}}});
    });
    // Returning nullopt is how a builder refuses an argument; the push then fails and one error is
    // logged.
    Routes::registerArgumentPage("/slam", [](const QVariant& argument) -> std::optional<PageSpec> {
      if (argument.typeId() != QMetaType::QVariantMap) return std::nullopt;
      return PageSpec{QUrl("qrc:/test/Slam.qml"), {{"device", argument}}};
    });
    Routes::registerModuleRoutes(
        {{"/PointMeasurePage", [](const QVariant&) {
            return std::optional<PageSpec>({QUrl("qrc:/test/Point.qml"), {}});
          }}});
    // The guard is attached before the home push so that it sees that push too; the log test
    // counts a line for "/".
    navigator.addObserver(&guard);
    navigator.pushNamed("/");
  }
  ~RoutesTest() override { Routes::clearRegistrations(); }

  QStringList appLog() const { return test::logLines(folders.get().appSupport); }

  // Declared first, so the folder exists before the navigator runs and is removed after it is
  // gone.
  test::TempFolders folders;
  Navigator navigator;
  RouteGuard guard;
};

TEST_F(RoutesTest, namedPushLogsOnceAndBackWritesNothing) {
  ASSERT_TRUE(navigator.pushNamed("/login"));
  EXPECT_EQ(navigator.routes().back().page.page, loginPage);
  ASSERT_TRUE(navigator.pop());
  const QStringList lines = appLog().filter("Navigator::push");
  ASSERT_EQ(lines.size(), 2);  // "/" and "/login"
  EXPECT_TRUE(lines.last().endsWith(" I Navigator::push 跳转页面：/login"));
}

TEST_F(RoutesTest, argumentRoutesAreUnnamedAndWriteNoLine) {
  ASSERT_TRUE(navigator.pushNamed("/slam", scanner()));
  EXPECT_FALSE(navigator.routes().back().isNamed());
  EXPECT_TRUE(appLog().filter("/slam").isEmpty());
}

// The "/slam" builder sets only the device property, so pageKey must be added while the route is
// generated. Both pages have to carry the same key address, and "/settings" must not get one.
TEST_F(RoutesTest, everyWorkPageGetsTheOneSlamPageKey) {
  ASSERT_TRUE(navigator.pushNamed("/slam", scanner()));
  ASSERT_TRUE(navigator.pushNamed("/slam", scanner()));
  const auto& routes = navigator.routes();
  for (const auto* route : {&routes[routes.size() - 2], &routes.back()}) {
    EXPECT_EQ(route->page.properties.value("pageKey").value<GlobalKey*>(), &Routes::slamPageKey());
  }
  {
    QObject pageState;
    Routes::slamPageKey().setCurrentState(&pageState);
    EXPECT_EQ(Routes::slamPageKey().currentState(), &pageState);
  }
  // A page state that went is not reached any more.
  EXPECT_EQ(Routes::slamPageKey().currentState(), nullptr);
  ASSERT_TRUE(navigator.pushNamed("/settings", QVariantMap{{"device", scanner()}}));
  EXPECT_FALSE(navigator.routes().back().page.properties.contains("pageKey"));
}

TEST_F(RoutesTest, moduleRoutesAreReachableByName) {
  EXPECT_TRUE(navigator.pushNamed("/PointMeasurePage"));
}

// Neither an unknown name nor an empty one may change the stack, which still holds only the home
// page.
TEST_F(RoutesTest, unknownOrUnregisteredNamesOpenNothing) {
  for (const char* name : {"/nowhere", "/my", "/upgrade", ""}) {
    EXPECT_FALSE(navigator.pushNamed(name)) << name;
  }
  EXPECT_EQ(navigator.routes().size(), 1u);
}

TEST_F(RoutesTest, wrongArgumentTypeOpensNothingAndLogsOneError) {
  EXPECT_FALSE(navigator.pushNamed("/slam", QStringLiteral("not a scanner")));
  EXPECT_EQ(appLog().filter(" E Routes::onGenerateRoute wrong argument for /slam").size(), 1);
}

TEST_F(RoutesTest, aReplacingPushTakesTheTopsPlaceAndAFailedOneChangesNothing) {
  ASSERT_TRUE(navigator.pushNamed("/login"));
  QSignalSpy replaced(&navigator, &Navigator::replacedTop);
  QSignalSpy popped(&navigator, &Navigator::popped);
  // The two ways to fail: a name without a registration, and a builder that refuses its argument.
  // Both must be detected before the top is taken away.
  EXPECT_FALSE(navigator.pushReplacementNamed("/nowhere"));
  EXPECT_FALSE(navigator.pushReplacementNamed("/slam", QStringLiteral("not a scanner")));
  ASSERT_EQ(navigator.routes().size(), 2u);
  EXPECT_EQ(navigator.routes().back().name, "/login");
  EXPECT_EQ(replaced.count(), 0);

  ASSERT_TRUE(navigator.pushReplacementNamed("/slam", scanner()));
  ASSERT_EQ(navigator.routes().size(), 2u);
  EXPECT_EQ(navigator.routes().front().name, "/");
  EXPECT_EQ(navigator.routes().back().page.page, QUrl("qrc:/test/Slam.qml"));
  ASSERT_EQ(replaced.count(), 1);
  EXPECT_EQ(replaced.at(0).at(0).toUrl(), QUrl("qrc:/test/Slam.qml"));
  // A replacement is announced by replacedTop alone, so code that listens for popped does not hear
  // of it.
  EXPECT_EQ(popped.count(), 0);
  // Back from the replacement goes to the page under the replaced one.
  ASSERT_TRUE(navigator.pop());
  EXPECT_EQ(navigator.routes().back().name, "/");
}

// The flag reaches the page through the "/settings" builder, which reads it with
// Routes::shouldLeadWifi. Only a real boolean true counts: the text "true" and a missing key both
// give false.
TEST_F(RoutesTest, settingsPageLeadsWifiOnlyWhenAskedWithTrue) {
  Routes::toSettingsPage(navigator, scanner());
  EXPECT_EQ(navigator.routes().back().page.properties.value("shouldLeadWifi"), false);
  Routes::toSettingsPage(navigator, scanner(), true);
  EXPECT_EQ(navigator.routes().back().page.properties.value("shouldLeadWifi"), true);
  EXPECT_FALSE(Routes::shouldLeadWifi({{"shouldLeadWifi", "true"}}));
  EXPECT_FALSE(Routes::shouldLeadWifi({}));
}

TEST_F(RoutesTest, theLastRouteIsNeverPopped) {
  EXPECT_FALSE(navigator.pop());
  EXPECT_EQ(navigator.routes().size(), 1u);
}

// The password sits one level down, inside the device map, so the text form has to hide it in
// nested maps too while still showing the serial number.
TEST(RouteArgumentTest, textFormNeverCarriesThePassword) {
  const QString text = argumentText(QVariantMap{{"device", scanner()}, {"shouldLeadWifi", true}});
  EXPECT_FALSE(text.contains("ap-secret-1")) << text.toStdString();
  EXPECT_TRUE(text.contains("PELLAR220400089"));
}

}  // namespace
}  // namespace veyrun
