/*
 * Checks how the module's routes reach the navigator. A page registered with KavoRoutes is handed
 * on to veyrun::Routes, where pushNamed finds it, and the route turns the arguments into page
 * properties or refuses them. The registrations are static and outlive a test, so the fixture
 * clears both tables before and after each one. Tests look at the top of the navigator's stack,
 * its size and the error lines in the log.
 */
#include "kavo/route/KavoRoutes.h"

#include <gtest/gtest.h>

#include "route/Navigator.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"

namespace kavo::test {
namespace {

// Each page has its own URL, so the page on top of the stack tells which registration was used.
const QUrl homePage(QStringLiteral("qrc:/test/Home.qml"));
const QUrl projectPage(QStringLiteral("qrc:/test/ProjectDetail.qml"));
const QUrl systemPage(QStringLiteral("qrc:/test/CoordSystem.qml"));
const QUrl pointPage(QStringLiteral("qrc:/test/CoordDetail.qml"));
const QUrl measurePage(QStringLiteral("qrc:/test/PointMeasure.qml"));

class KavoRoutesTest : public ::testing::Test {
 protected:
  KavoRoutesTest() {
    veyrun::Routes::clearRegistrations();
    KavoRoutes::clearPages();
    // Home goes straight to the application's table, after the clearing that would otherwise
    // remove it. With it pushed, the stack starts at one route, the size expected after each
    // refused push.
    veyrun::Routes::registerPage("/", {homePage, {}});
    navigator.pushNamed("/");
  }
  ~KavoRoutesTest() override {
    KavoRoutes::clearPages();
    veyrun::Routes::clearRegistrations();
  }

  // Covers four of the module's routes, chosen for their different treatment of arguments; the
  // others stay without a page.
  void registerAll() {
    ASSERT_TRUE(KavoRoutes::registerPage("/ProjectDetailPage", projectPage));
    ASSERT_TRUE(KavoRoutes::registerPage("/coord/CoordSystemPage", systemPage));
    ASSERT_TRUE(KavoRoutes::registerPage("/coord/CoordDetailPage", pointPage));
    ASSERT_TRUE(KavoRoutes::registerPage("/PointMeasurePage", measurePage));
  }
  QStringList wrongArgumentLines() const {
    // Keeps only lines with this text, so other log output does not disturb the counts.
    return veyrun::test::logLines(folders.get().appSupport).filter("wrong argument for");
  }

  veyrun::test::TempFolders folders;
  veyrun::Navigator navigator;
};

TEST_F(KavoRoutesTest, theTableNamesExactlyTheModulesRoutes) {
  const QStringList expected{
      "/coord/CoordCreatePage", "/coord/CoordDetailPage", "/coord/CoordRepositoryPage",
      "/coord/CoordSystemPage", "/CORSSettingsPage",      "/ApnSettingsPage",
      "/CreateRTKProject",      "/FileExportPage",        "/PointMeasurePage",
      "/ProjectDetailPage",     "/allProjectsPage",       "/coord/ProjectExportPage",
      "/RTKSettingsPage",       "/StaticMeasurePage",     "/StatusDetailsPage"};
  // List equality includes the order, so moving a name within the table fails here too.
  EXPECT_EQ(KavoRoutes::names(), expected);
  EXPECT_FALSE(KavoRoutes::registerPage("/nowhere", measurePage));
  // The names are known from the start, but routes holds only those with a page. The refused
  // registration has added nothing.
  EXPECT_TRUE(KavoRoutes::routes().empty());
}

TEST_F(KavoRoutesTest, aRouteWithoutItsPageOpensNothingAndIsNoWrongArgument) {
  EXPECT_FALSE(navigator.pushNamed("/PointMeasurePage"));
  // A numeric projectId would be a wrong argument if the page were there. Without a page the
  // argument is not judged, so no error line is written.
  EXPECT_FALSE(navigator.pushNamed("/ProjectDetailPage", QVariantMap{{"projectId", 7}}));
  EXPECT_EQ(navigator.routes().size(), 1u);
  EXPECT_TRUE(wrongArgumentLines().isEmpty());
}

TEST_F(KavoRoutesTest, eachRegistrationHandsOverTheWholeTable) {
  ASSERT_TRUE(KavoRoutes::registerPage("/PointMeasurePage", measurePage));
  // The second registration must carry the first along; handing over just the new page would lose
  // /PointMeasurePage.
  ASSERT_TRUE(KavoRoutes::registerPage("/coord/CoordDetailPage", pointPage));
  ASSERT_TRUE(navigator.pushNamed("/PointMeasurePage"));
  EXPECT_EQ(navigator.routes().back().page.page, measurePage);
  ASSERT_TRUE(navigator.pushNamed("/coord/CoordDetailPage", QVariantMap{{"pointId", 3}}));
  EXPECT_EQ(navigator.routes().back().page.page, pointPage);
  EXPECT_FALSE(navigator.pushNamed("/allProjectsPage"));
}

// For properties, nullopt means the push must be refused, while an empty map means the page opens
// without any.
struct ArgumentCase {
  const char* name;
  QVariant arguments;
  std::optional<QVariantMap> properties;
};

TEST_F(KavoRoutesTest, routeArgumentsBecomePageProperties) {
  registerAll();
  const QVariantMap pointArgument{{"pointId", 42}};
  // No argument and an empty map differ for /ProjectDetailPage: the first opens with an empty
  // projectId, the second lacks the key and is refused. The number 5 is not converted to text.
  // /coord/CoordSystemPage fills in what is missing and reads a null createMode as false, but
  // refuses a wrong type. /coord/CoordDetailPage passes its whole map on under "arguments", and
  // /PointMeasurePage drops what it gets.
  const std::vector<ArgumentCase> cases{
      {"/ProjectDetailPage", {}, QVariantMap{{"projectId", QString()}}},
      {"/ProjectDetailPage", QVariantMap{{"projectId", "p1"}}, QVariantMap{{"projectId", "p1"}}},
      {"/ProjectDetailPage", QVariantMap{{"projectId", 5}}, std::nullopt},
      {"/ProjectDetailPage", QVariantMap{}, std::nullopt},
      {"/ProjectDetailPage", QStringLiteral("p1"), std::nullopt},
      {"/coord/CoordSystemPage",
       {},
       QVariantMap{{"coordSystemId", QVariant()}, {"createMode", false}}},
      {"/coord/CoordSystemPage", QVariantMap{{"createMode", true}},
       QVariantMap{{"coordSystemId", QVariant()}, {"createMode", true}}},
      {"/coord/CoordSystemPage", QVariantMap{{"coordSystemId", "x"}},
       QVariantMap{{"coordSystemId", "x"}, {"createMode", false}}},
      {"/coord/CoordSystemPage",
       QVariantMap{{"coordSystemId", "x"}, {"createMode", QVariant::fromValue(nullptr)}},
       QVariantMap{{"coordSystemId", "x"}, {"createMode", false}}},
      {"/coord/CoordSystemPage", QVariantMap{{"createMode", "yes"}}, std::nullopt},
      {"/coord/CoordSystemPage", QVariantMap{{"coordSystemId", 3}}, std::nullopt},
      {"/coord/CoordDetailPage", pointArgument, QVariantMap{{"arguments", pointArgument}}},
      {"/PointMeasurePage", QVariantMap{{"ignored", 1}}, QVariantMap{}},
  };
  for (const auto& c : cases) {
    const auto before = navigator.routes().size();
    const bool opened = navigator.pushNamed(c.name, c.arguments);
    EXPECT_EQ(opened, c.properties.has_value())
        << c.name << " " << veyrun::argumentText(c.arguments).toStdString();
    if (opened) {
      const auto& top = navigator.routes().back();
      EXPECT_EQ(top.page.properties, *c.properties) << c.name;
      // Back to the starting stack, so each case begins alike and the size check below holds for
      // opened and refused routes.
      navigator.pop();
    }
    EXPECT_EQ(navigator.routes().size(), before);
  }
}

TEST_F(KavoRoutesTest, aWrongArgumentWritesOneErrorLineAndNeverOpensTheCurrentProject) {
  registerAll();
  EXPECT_FALSE(navigator.pushNamed("/ProjectDetailPage", QVariantMap{{"projectId", 5}}));
  EXPECT_FALSE(navigator.pushNamed("/coord/CoordSystemPage", QVariantMap{{"createMode", "yes"}}));
  const QStringList lines = wrongArgumentLines();
  ASSERT_EQ(lines.size(), 2);
  // Compares the end of the line, since the logger may put other text before the message. The
  // lines come in the order of the pushes.
  EXPECT_TRUE(lines[0].endsWith("wrong argument for /ProjectDetailPage"));
  EXPECT_TRUE(lines[1].endsWith("wrong argument for /coord/CoordSystemPage"));
  EXPECT_EQ(navigator.routes().size(), 1u);
}

}  // namespace
}  // namespace kavo::test
