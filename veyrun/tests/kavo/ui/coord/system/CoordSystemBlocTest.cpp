/*
 * Drives a CoordSystemBloc through its events, checking the state, published meridians, toasts and
 * project files. The fixture builds the bloc on a CoordSystemWorld, subscribes to its two streams,
 * then sends InitialData; without an id that is create mode, with one it views a stored system.
 * Most checks read the state right after add(), so those events must be handled before it returns,
 * while locating and the builder's first status need the event loop. The meridian rule is also
 * checked without a bloc, against a table and against PROJ, and one test replaces the fake
 * platform with Qt's NMEA source.
 */
#include "kavo/ui/coord/system/CoordSystemBloc.h"

#include <gtest/gtest.h>

#include <proj.h>
#include <QBuffer>
#include <QNmeaPositionInfoSource>

#include "BuildPath.h"
#include "kavo/ui/coord/system/CoordSystemWorld.h"
#include "support/TestTimeout.h"

namespace kavo::test {
namespace {

using veyrun::test::waitUntil;

// The warnings written while it lives.
class WarningCapture {
 public:
  // Qt has one message handler for the whole process, so the old one is kept here and put back by
  // the destructor. Two captures that overlap must end in reverse order, or the wrong handler
  // stays installed.
  WarningCapture() { previous = qInstallMessageHandler(&WarningCapture::handle); }
  ~WarningCapture() { qInstallMessageHandler(previous); }
  // Static because Qt takes a plain function pointer, which carries no object. The list therefore
  // outlives each capture, and a test must clear it before it counts.
  static QStringList& lines() {
    static QStringList seen;
    return seen;
  }

 private:
  // Only warnings of this one category are kept. Other messages are dropped, not passed on to the
  // previous handler, so they do not show in the test output while a capture lives.
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && QByteArray(context.category) == "veyrun.kavo.coord.system")
      lines() << text;
  }
  QtMessageHandler previous = nullptr;
};

class CoordSystemBlocTest : public ::testing::Test {
 protected:
  // Can be called again within a test: the new bloc replaces the old one and works on the same
  // world, with the projects and files already there. The listeners are attached before
  // InitialData, so states it causes are recorded too. seen and published are not cleared by a
  // second call.
  void open(std::optional<QString> id = std::nullopt) {
    bloc = std::make_unique<CoordSystemBloc>(world.deps(), std::move(id));
    states = bloc->listenState([this](const CoordSystemState& s) { seen.push_back(s); });
    meridians = bloc->autoCentralMeridian().listen([this](double d) { published.push_back(d); });
    bloc->add(InitialData{});
  }
  // Returns a reference into the current bloc. A test that needs the state after another event or
  // after open() must take a copy.
  const CoordSystemState& state() const { return bloc->state(); }
  // Runs the locate button's handler to its end.
  void locate(double longitude) {
    world.platform.longitude = longitude;
    locate();
  }
  // A located position ends in a published meridian and a failure ends in a toast, so growth of
  // either list marks the end. Both sizes are read before the event is sent, so a result that
  // comes at once still counts. Callers check which of the two happened.
  void locate() {
    const auto before = published.size();
    const auto toasts = world.toasts.size();
    bloc->add(AutoCentralMeridian{});
    ASSERT_TRUE(
        waitUntil([&] { return published.size() > before || world.toasts.size() > toasts; }));
  }

  // Members are destroyed in reverse order: the subscriptions go before the bloc, and the bloc
  // before the world whose dependencies it was built from.
  CoordSystemWorld world;
  std::unique_ptr<CoordSystemBloc> bloc;
  veyrun::Subscription states;
  veyrun::Subscription meridians;
  std::vector<CoordSystemState> seen;
  std::vector<double> published;
};

TEST_F(CoordSystemBlocTest, createModeStartsFromTheDefaultSystemWithTheBuildersName) {
  open();
  EXPECT_EQ(state().name.value(), QStringLiteral("default"));
  EXPECT_FALSE(state().name.isPure());
  EXPECT_EQ(state().config(), CoordinateSystemConfig::defaultConfig());
  EXPECT_EQ(state().srcEllipsoid, Ellipsoid::ofType(EllipsoidType::cgcs2000));
  // The builder's stream starts with newProject, on a later turn.
  EXPECT_EQ(state().status, CreateProjectStatus::unknown);
  ASSERT_TRUE(waitUntil([&] { return state().status == CreateProjectStatus::newProject; }));
}

// The steps run on one bloc, and each starts from the projection the step before it left, so their
// order is part of the expected numbers.
TEST_F(CoordSystemBlocTest, aChangedTypeResetsTheScaleAndOtherFieldsNever) {
  open();
  // A plane height of 12 is set under the starting type first, so that the 0.0 expected after the
  // change to utm proves a reset and not just a default.
  const Projection start = state().projection.copyWith({.projectionPlaneHeightM = 12.0});
  bloc->add(ProjectionChanged{start});
  EXPECT_EQ(state().projection.projectionPlaneHeightM, 12.0);

  struct Step {
    const char* what;
    Projection::Changes change;
    double scale;
    double planeHeight;
  };
  // Going to utm sets the scale to 0.9996 and the plane height to 0. A scale of 0.9999 then lasts
  // until the type changes to gauss6, which gives 1.0 but keeps the height of 5. Sending gauss6
  // again with 1.5 is no type change, so 1.5 stays until gauss3 brings back 1.0.
  const Step steps[] = {
      {"to utm", {.type = ProjectionType::utm}, 0.9996, 0.0},
      {"scale only", {.scale = 0.9999}, 0.9999, 0.0},
      {"plane height only", {.projectionPlaneHeightM = 5.0}, 0.9999, 5.0},
      {"to gauss6", {.type = ProjectionType::gauss6}, 1.0, 5.0},
      {"the same type with a scale", {.type = ProjectionType::gauss6, .scale = 1.5}, 1.5, 5.0},
      {"to gauss3", {.type = ProjectionType::gauss3}, 1.0, 5.0},
  };
  for (const Step& step : steps) {
    bloc->add(ProjectionChanged{state().projection.copyWith(step.change)});
    EXPECT_EQ(state().projection.scale, step.scale) << step.what;
    EXPECT_EQ(state().projection.projectionPlaneHeightM, step.planeHeight) << step.what;
  }
}

TEST_F(CoordSystemBlocTest, groupChangesGoIntoTheStateAsTheyCome) {
  open();
  // Only the major axis is given, so 1/f keeps the 298.0 that the customized type starts with. The
  // check on fOfReciprocal below relies on that.
  const Ellipsoid custom = Ellipsoid::ofType(EllipsoidType::customized).copyWith(6378000.5);
  bloc->add(SourceEllipsoidChanged{custom});
  bloc->add(TargetEllipsoidChanged{Ellipsoid::ofType(EllipsoidType::wgs84)});
  bloc->add(ModelParameterChanged{DatumModel::switchedOn()});
  bloc->add(XyFittingChanged{XyFitting::switchedOn()});
  bloc->add(HeightFittingChanged{HeightFitting::switchedOn()});
  EXPECT_EQ(state().srcEllipsoid, custom);
  EXPECT_EQ(state().srcEllipsoid.fOfReciprocal, 298.0);
  EXPECT_EQ(state().targetEllipsoid.type, EllipsoidType::wgs84);
  EXPECT_EQ(state().datumModel.type, DatumModelType::bursa);
  EXPECT_EQ(state().xyFitting, XyFitting::switchedOn());
  EXPECT_EQ(state().heightFitting.type, HeightFittingType::quadratic);
  // An equal change is no new state.
  const auto delivered = seen.size();
  bloc->add(HeightFittingChanged{HeightFitting::switchedOn()});
  EXPECT_EQ(seen.size(), delivered);
}

TEST(CentralMeridianTest, theRuleOfEachTypeOnATableOfLongitudes) {
  struct Row {
    double longitude;
    double gauss3, gauss6, utm;
  };
  // The gauss3 values are the nearest multiple of 3, with halves going away from zero: 118.5 / 3 =
  // 39.5 gives 40 and so 120, and -1.5 gives -3. The gauss6 and utm values are the middle of the 6
  // degree band: floor(118.5 / 6) = 19 gives 19 * 6 + 3 = 117. A longitude on a band edge belongs
  // to the band east of it, so 120 gives 123.
  const Row rows[] = {
      {116.4, 117, 117, 117}, {118.5, 120, 117, 117},     {-73.9, -75, -75, -75},
      {1.5, 3, 3, 3},         {-1.5, -3, -3, -3},         {0.0, 0, 3, 3},
      {179.9, 180, 177, 177}, {-180.0, -180, -177, -177}, {120.0, 120, 123, 123},
  };
  for (const Row& row : rows) {
    const auto g3 =
        CoordSystemBloc::calculatingTheCentralMeridian(ProjectionType::gauss3, row.longitude);
    const auto g6 =
        CoordSystemBloc::calculatingTheCentralMeridian(ProjectionType::gauss6, row.longitude);
    const auto utm =
        CoordSystemBloc::calculatingTheCentralMeridian(ProjectionType::utm, row.longitude);
    // The results are dereferenced below, so a missing value has to stop the test here.
    ASSERT_TRUE(g3 && g6 && utm) << row.longitude;
    EXPECT_EQ(*g3, row.gauss3) << row.longitude;
    EXPECT_EQ(*g6, row.gauss6) << row.longitude;
    EXPECT_EQ(*utm, row.utm) << row.longitude;
  }
  // The plain gauss type has no meridian rule and gives an error instead of a number. Its detail
  // is the same text that the locate failure test expects as a toast.
  const auto gauss = CoordSystemBloc::calculatingTheCentralMeridian(ProjectionType::gauss, 116.4);
  ASSERT_FALSE(gauss);
  EXPECT_EQ(gauss.error().detail, QStringLiteral("未实现"));
}

// The easting of a point at 30 N in a UTM zone, by libproj.
double utmEasting(int zone, double longitude) {
  PJ_CONTEXT* context = proj_context_create();
  PJ* utm =
      proj_create(context, QStringLiteral("+proj=utm +zone=%1 +ellps=WGS84").arg(zone).toLatin1());
  EXPECT_NE(utm, nullptr);
  double easting = std::nan("");
  if (utm) {
    // The conversion takes its input in radians, longitude first, and returns metres.
    const PJ_COORD out =
        proj_trans(utm, PJ_FWD, proj_coord(proj_torad(longitude), proj_torad(30.0), 0, 0));
    easting = out.enu.e;
    proj_destroy(utm);
  }
  proj_context_destroy(context);
  return easting;
}

// PROJ's own UTM zones: the worked-out meridian is the middle of the zone that holds the
// longitude, for the utm and gauss6 rules alike.
TEST(CentralMeridianTest, projsUtmZonesAgreeWithTheUtmAndSixDegreeRules) {
  // Both hemispheres and points close to a zone edge, such as 5.99 and -0.1, are covered. 180
  // itself must stay out: the zone formula below would give 30 + 31 = 61, and UTM ends at zone 60.
  const double longitudes[] = {-179.5, -123.4, -73.9, -0.1, 0.1, 5.99, 59.5, 116.4, 118.5, 179.5};
  for (const double longitude : longitudes) {
    // Zones count eastward from 180 W, starting at 1. For 116.4, floor(19.4) + 31 = 50; for -73.9,
    // floor(-12.3) + 31 = 18. A cast without floor would round -12.3 to -12 and pick the zone next
    // to it.
    const int zone = int(std::floor(longitude / 6)) + 31;
    const auto utm = CoordSystemBloc::calculatingTheCentralMeridian(ProjectionType::utm, longitude);
    const auto g6 =
        CoordSystemBloc::calculatingTheCentralMeridian(ProjectionType::gauss6, longitude);
    ASSERT_TRUE(utm && g6);
    EXPECT_EQ(*utm, *g6) << longitude;
    // The zone comes from the longitude and not from the meridian, so a meridian of the
    // neighbouring zone would lie 6 degrees off and miss 500000 by far.
    const double meridianEasting = utmEasting(zone, *utm);
    const double easting = utmEasting(zone, longitude);
    // Exactly the false easting, to a micrometre.
    EXPECT_NEAR(meridianEasting, 500000.0, 1e-6) << longitude;
    // Inside the zone: at most 3 degrees of longitude from its meridian at 30 N.
    EXPECT_LT(std::abs(easting - 500000.0), 290000.0) << longitude;
  }
}

struct LocateCase {
  // Becomes the last part of the generated test name, where GoogleTest allows letters, digits and
  // underscores. That is why 116.4 is written 116_4.
  const char* name;
  ProjectionType type;
  double longitude;
  double meridian;
};

// The base fixture already derives from testing::Test, so only the parameter interface is added
// here. TestWithParam would bring in testing::Test a second time.
class CoordSystemLocateTest : public CoordSystemBlocTest,
                              public ::testing::WithParamInterface<LocateCase> {};

TEST_P(CoordSystemLocateTest, theFixSetsTheMeridianAndPublishesIt) {
  const LocateCase& c = GetParam();
  open();
  bloc->add(ProjectionChanged{state().projection.copyWith({.type = c.type})});
  // Copied after the type change, which may reset the scale. The comparison below then allows the
  // meridian as the only difference.
  const Projection before = state().projection;
  locate(c.longitude);
  // locate() also returns when a toast appears, so success has to be checked here. The toast texts
  // are printed to explain a failure.
  EXPECT_TRUE(world.toasts.isEmpty()) << world.toasts.join(';').toStdString();
  // One meridian is published for one locate, and it is the value that goes into the state.
  EXPECT_EQ(published, std::vector<double>{c.meridian});
  EXPECT_EQ(state().projection, before.copyWith({.centralMeridian = c.meridian}));
  // No last position: the current one, within 3 seconds.
  EXPECT_EQ(world.platform.requests, 1);
  EXPECT_EQ(world.platform.lastLimit, std::chrono::milliseconds(3000));
}

INSTANTIATE_TEST_SUITE_P(
    Longitudes, CoordSystemLocateTest,
    ::testing::Values(LocateCase{"gauss3_116_4", ProjectionType::gauss3, 116.4, 117},
                      LocateCase{"gauss6_116_4", ProjectionType::gauss6, 116.4, 117},
                      LocateCase{"utm_116_4", ProjectionType::utm, 116.4, 117},
                      LocateCase{"gauss3_118_5", ProjectionType::gauss3, 118.5, 120},
                      LocateCase{"gauss6_118_5", ProjectionType::gauss6, 118.5, 117},
                      LocateCase{"utm_118_5", ProjectionType::utm, 118.5, 117},
                      LocateCase{"gauss3_west", ProjectionType::gauss3, -73.9, -75},
                      LocateCase{"utm_west", ProjectionType::utm, -73.9, -75}),
    [](const auto& info) { return std::string(info.param.name); });

// The two sources are given longitudes with different results under the starting gauss3 rule: the
// saved 118.5 leads to 120, while the platform's 10.0 would lead to 9.
TEST_F(CoordSystemBlocTest, theLastKnownPositionIsUsedBeforeAskingForOne) {
  open();
  veyrun::LocationPosition last;
  last.latitude = 40;
  last.longitude = 118.5;
  world.location.saveLocalLastPosition(last);
  world.platform.longitude = 10.0;
  locate();
  EXPECT_EQ(world.platform.requests, 0);
  EXPECT_EQ(state().projection.centralMeridian, 120.0);
}

// The cases share one bloc and run in order, so each sets all the platform's inputs again. The
// first four fail before there is a position; in the last one the position arrives and the
// meridian rule refuses the type.
TEST_F(CoordSystemBlocTest, locateFailuresShowAToastAndChangeNothing) {
  struct Case {
    const char* name;
    bool enabled;
    veyrun::LocationPermission access;
    std::optional<double> longitude;
    ProjectionType type;
    QString toast;
  };
  const Case cases[] = {
      {"service off", false, veyrun::LocationPermission::granted, 116.4, ProjectionType::gauss3,
       QStringLiteral("Operation failed")},
      {"denied", true, veyrun::LocationPermission::denied, 116.4, ProjectionType::gauss3,
       QStringLiteral("Permission is denied")},
      {"denied for good", true, veyrun::LocationPermission::deniedForever, 116.4,
       ProjectionType::gauss3, QStringLiteral("Permission is denied")},
      {"no fix in time", true, veyrun::LocationPermission::granted, std::nullopt,
       ProjectionType::gauss3, QStringLiteral("no position within the time limit")},
      {"gauss", true, veyrun::LocationPermission::granted, 116.4, ProjectionType::gauss,
       QStringLiteral("未实现")},
  };
  open();
  for (const Case& c : cases) {
    // The toasts are compared as a whole list below, so those of the case before must be gone.
    world.toasts.clear();
    world.platform.enabled = c.enabled;
    world.platform.access = c.access;
    world.platform.longitude = c.longitude;
    Projection projection = state().projection;
    projection.type = c.type;
    bloc->add(ProjectionChanged{projection});
    // Taken after the type change, so that only what locating does can make a difference.
    const Projection before = state().projection;
    locate();
    EXPECT_EQ(world.toasts, QStringList{c.toast}) << c.name;
    EXPECT_EQ(state().projection, before) << c.name;
    // published is not cleared between cases, so a meridian sent in an earlier case would show
    // here too.
    EXPECT_TRUE(published.empty()) << c.name;
  }
}

// The real location layer: Qt's NMEA source replaying a fix near 116.4 E.
TEST_F(CoordSystemBlocTest, theRealLocationLayerGivesTheMeridianOfAReplayedFix) {
  // Completes a sentence as NMEA 0183 wants it: the checksum is the XOR of the bytes between the
  // dollar sign and the star, written as two upper-case hex digits. A sum of 7 becomes 07 through
  // the padding.
  const auto sentence = [](const QByteArray& body) {
    quint8 sum = 0;
    for (const char c : body) sum ^= static_cast<quint8>(c);
    return '$' + body + '*' + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
  };
  // NMEA writes a longitude as degrees and minutes, dddmm.mmmm: 11624.0000 is 116 degrees and 24
  // minutes, 116 + 24 / 60 = 116.4. GGA has only a time of day, and RMC adds the date. The second
  // pair is one second later.
  const QByteArray nmea =
      sentence("GPGGA,020000.00,3954.0000,N,11624.0000,E,1,08,0.9,35.0,M,0.0,M,,") +
      sentence("GPRMC,020000.00,A,3954.0000,N,11624.0000,E,0.0,0.0,151226,,,A") +
      sentence("GPGGA,020001.00,3954.0001,N,11624.0001,E,1,08,0.9,35.0,M,0.0,M,,") +
      sentence("GPRMC,020001.00,A,3954.0001,N,11624.0001,E,0.0,0.0,151226,,,A");
  // The factory holds its own copy of the sentences, so a call builds a new source that replays
  // from the start.
  veyrun::QtLocationPlatform platform([nmea] {
    auto source =
        std::make_unique<QNmeaPositionInfoSource>(QNmeaPositionInfoSource::SimulationMode);
    // The source is the buffer's parent, so the buffer lives as long as the source reads from it
    // and is deleted with it.
    auto* device = new QBuffer(source.get());
    device->setData(nmea);
    device->open(QIODevice::ReadOnly);
    source->setDevice(device);
    return std::unique_ptr<QGeoPositionInfoSource>(std::move(source));
  });
  veyrun::LocationController location(platform, world.preferences, {});
  QStringList toasts;
  // A second bloc beside the fixture's, which was not opened here. It shares the world's projects
  // and systems but gets the real location controller and platform, and its toasts go into a local
  // list.
  CoordSystemBloc real(CoordSystemDeps{.projects = world.projects,
                                       .systems = world.systems,
                                       .location = location,
                                       .locationPlatform = platform,
                                       .toast = [&](const QString& t) { toasts << t; }},
                       std::nullopt);
  real.add(InitialData{});
  real.add(ProjectionChanged{real.state().projection.copyWith({.type = ProjectionType::utm})});
  real.add(AutoCentralMeridian{});
  // The meridian starts at 0.0, so any other value means that the fix has arrived. If the wait
  // runs out, the collected toasts tell why.
  ASSERT_TRUE(waitUntil([&] { return real.state().projection.centralMeridian != 0.0; },
                        veyrun::test::longWait))
      << toasts.join(';').toStdString();
  EXPECT_EQ(real.state().projection.centralMeridian, 117.0);
  EXPECT_EQ(real.state().projection.scale, 0.9996);
}

TEST_F(CoordSystemBlocTest, saveCreatesTheProjectWithItsFileMakesItCurrentOnce) {
  open();
  ASSERT_TRUE(waitUntil([&] { return state().status == CreateProjectStatus::newProject; }));
  bloc->add(ProjectionChanged{state().projection.copyWith({.type = ProjectionType::utm})});
  // 116.4 lies in the band from 114 to 120, so the saved meridian is 117.
  locate(116.4);
  bloc->add(Save{});
  // Read with no wait in between: the project is written by the time add() returns.
  EXPECT_EQ(state().status, CreateProjectStatus::created);
  // A second tap makes no second project.
  bloc->add(Save{});
  // Lets queued work run before the folders are counted, so a second project made on a later turn
  // would be found.
  QCoreApplication::processEvents();
  EXPECT_EQ(state().status, CreateProjectStatus::created);
  const QStringList folders = world.projectFolders();
  ASSERT_EQ(folders.size(), 1) << folders.join(',').toStdString();
  const QString cs = world.projectRoot() + '/' + folders.front() + QStringLiteral("/default.cs");
  EXPECT_EQ(fileBytes(cs), fixtureBytes(QStringLiteral("all-off.cs")));
  // The bytes above already cover this line. Checking it alone shows at once whether the located
  // 117.0 and the utm scale of 0.9996 reached the file.
  EXPECT_EQ(fileBytes(cs).split('\n').value(1),
            QByteArray("3 117.0 0.0 0.0 500000.0 0.0 0.9996 0 1 1"));
  auto current = world.projects.currentProject();
  ASSERT_TRUE(current);
  // The folder carries the project's id as its name.
  EXPECT_EQ(current->projectId, folders.front());
  ASSERT_TRUE(current->coordinateSystem);
  EXPECT_EQ(current->coordinateSystem->name, QStringLiteral("default"));
  auto all = world.projects.allProjects();
  ASSERT_TRUE(all);
  EXPECT_EQ(all->size(), 1u);
}

// Each case opens a new bloc on the same world. The folder check therefore covers the earlier
// cases as well, and the accepted save has to come last.
TEST_F(CoordSystemBlocTest, degenerateSystemsAreRefusedWithAToastAndSaveNothing) {
  struct Case {
    const char* name;
    std::function<void(CoordSystemBloc&)> change;
  };
  const Case cases[] = {
      {"custom a of 0",
       [](CoordSystemBloc& b) {
         b.add(SourceEllipsoidChanged{b.state().srcEllipsoid.copyWith(0.0)});
       }},
      {"negative target 1/f",
       [](CoordSystemBloc& b) {
         // The empty first argument leaves the major axis as it is, so the negative 1/f is the
         // only bad value.
         b.add(TargetEllipsoidChanged{b.state().targetEllipsoid.copyWith({}, -298.0)});
       }},
      {"scale 0",
       [](CoordSystemBloc& b) {
         b.add(ProjectionChanged{b.state().projection.copyWith({.scale = 0.0})});
       }},
      {"plane fitting k of 0",
       [](CoordSystemBloc& b) {
         // The members are two shifts, the rotation and the scale k. With k at 0 all points would
         // fall onto one.
         b.add(XyFittingChanged{XyFitting{XyFittingType::fourParam, FourParameter{1, 2, 0, 0}}});
       }},
  };
  for (const Case& c : cases) {
    world.toasts.clear();
    open();
    c.change(*bloc);
    bloc->add(Save{});
    EXPECT_EQ(world.toasts, QStringList{QStringLiteral("Parameter Error")}) << c.name;
    // Checked as not created, because the builder's newProject may or may not have arrived by now.
    EXPECT_NE(state().status, CreateProjectStatus::created) << c.name;
    EXPECT_TRUE(world.projectFolders().isEmpty()) << c.name;
  }
  // A plane fitting switched off carries no scale to judge.
  world.toasts.clear();
  open();
  // NoParameter holds no k at all, so the check on the scale must look at the type first.
  bloc->add(XyFittingChanged{XyFitting{XyFittingType::none, NoParameter{}}});
  bloc->add(Save{});
  EXPECT_TRUE(world.toasts.isEmpty());
  EXPECT_EQ(state().status, CreateProjectStatus::created);
}

TEST_F(CoordSystemBlocTest, aFolderThatCannotBeWrittenKeepsThePageAndATapLaterSaves) {
  open();
  bloc->add(ModelParameterChanged{DatumModel::switchedOn()});
  // The project root is a file: no project folder can be made in it.
  QDir().mkpath(world.folders.path("support") + "/kavo");
  {
    // The inner block closes the file before Save runs and before it is removed further down.
    QFile blocker(world.projectRoot());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  bloc->add(Save{});
  EXPECT_NE(state().status, CreateProjectStatus::created);
  // A failed save must not leave the bloc marked as saving. The entered datum model is also still
  // there, so the second Save works on the same bloc without anything being entered again.
  EXPECT_FALSE(bloc->isSaving());
  EXPECT_EQ(state().datumModel, DatumModel::switchedOn());
  ASSERT_TRUE(QFile::remove(world.projectRoot()));
  bloc->add(Save{});
  EXPECT_EQ(state().status, CreateProjectStatus::created);
  EXPECT_EQ(world.projectFolders().size(), 1);
}

struct ViewCase {
  const char* fixture;
  std::function<void(const CoordSystemState&)> check;
};

// For each fixture a project is stored first and its system is then opened by id. The checks pick
// values that differ from the default system, so a file that was not read cannot pass as one that
// was.
TEST_F(CoordSystemBlocTest, viewModeReadsTheStoredFile) {
  const ViewCase cases[] = {
      {"customized.cs",
       [](const CoordSystemState& s) {
         EXPECT_EQ(s.srcEllipsoid.type, EllipsoidType::customized);
         EXPECT_EQ(s.srcEllipsoid.a, 6378000.5);
         EXPECT_EQ(s.srcEllipsoid.fOfReciprocal, 298.5);
         EXPECT_EQ(s.targetEllipsoid, Ellipsoid::ofType(EllipsoidType::cgcs2000));
       }},
      {"gauss.cs",
       [](const CoordSystemState& s) {
         EXPECT_EQ(s.projection.type, ProjectionType::gauss);
         EXPECT_EQ(s.projection.projectionPlaneHeightM, 25.0);
         EXPECT_TRUE(s.projection.hasZoneId);
         EXPECT_FALSE(s.projection.yIsEastward);
       }},
      {"bursa.cs",
       [](const CoordSystemState& s) {
         EXPECT_EQ(s.datumModel.type, DatumModelType::bursa);
         // The order is three shifts, three rotations and the scale. The values differ from one
         // another, so two swapped fields would show.
         EXPECT_EQ(std::get<SevenParameter>(s.datumModel.parameter),
                   (SevenParameter{-15.5, 120.25, 80.0, 1.5, 0.0, -2.25, 3.5}));
       }},
      {"linear.cs",
       [](const CoordSystemState& s) {
         EXPECT_EQ(s.heightFitting.type, HeightFittingType::linear);
         EXPECT_EQ(std::get<HeightFittingParameter>(s.heightFitting.parameter).f, 6.5);
       }},
      {"all-off.cs",
       [](const CoordSystemState& s) {
         EXPECT_EQ(s.datumModel.type, DatumModelType::none);
         EXPECT_EQ(s.xyFitting.type, XyFittingType::none);
         EXPECT_EQ(s.heightFitting.type, HeightFittingType::none);
         EXPECT_EQ(s.projection.scale, 0.9996);
       }},
  };
  for (const ViewCase& c : cases) {
    const RtkProject project = world.projectWithFixture(QString::fromLatin1(c.fixture));
    ASSERT_TRUE(project.coordinateSystem) << c.fixture;
    open(project.coordinateSystem->id);
    // The checks sit in lambdas, whose failures give only their own line; the trace adds the name
    // of the fixture.
    SCOPED_TRACE(c.fixture);
    c.check(state());
    EXPECT_EQ(state().name.value(), QStringLiteral("default"));
    EXPECT_EQ(state().status, CreateProjectStatus::unknown);
  }
}

// The three ids fail at different points: no such system is known, the system is known but its
// file is gone, and the file is there but cut short.
TEST_F(CoordSystemBlocTest, aViewThatCannotBeReadShowsTheDefaultSystemAndLogsOnce) {
  const RtkProject missing = world.projectWithFixture(QStringLiteral("all-off.cs"));
  ASSERT_TRUE(QFile::remove(missing.coordinateSystem->path));
  const RtkProject truncated = world.projectWithFixture(QStringLiteral("truncated.cs"));
  const QString ids[] = {QStringLiteral("no-such-system"), missing.coordinateSystem->id,
                         truncated.coordinateSystem->id};
  for (const QString& id : ids) {
    WarningCapture capture;
    // The list still holds the warning of the id before, so it is emptied before open() logs the
    // next one.
    WarningCapture::lines().clear();
    open(id);
    EXPECT_EQ(state(), CoordSystemState{}) << id.toStdString();
    EXPECT_EQ(WarningCapture::lines().size(), 1) << id.toStdString();
    // Still usable.
    bloc->add(ModelParameterChanged{DatumModel::switchedOn()});
    EXPECT_EQ(state().datumModel.type, DatumModelType::bursa);
  }
  WarningCapture::lines().clear();
  // This open runs before the capture exists, so its warning is not recorded. The one counted
  // below comes from the second open, which shows that the same missing file is logged again and
  // not just the first time.
  open(missing.coordinateSystem->id);
  WarningCapture capture;
  open(missing.coordinateSystem->id);
  ASSERT_EQ(WarningCapture::lines().size(), 1);
  EXPECT_TRUE(WarningCapture::lines().front().contains(QStringLiteral("文件不存在")));
}

// The fixture's 6378000.5, 298.5 and 114 all differ from the default system, so they can only come
// from the other project's file.
TEST_F(CoordSystemBlocTest, applyTakesAnotherProjectsSystemAndANewGeneration) {
  const RtkProject other = world.projectWithFixture(QStringLiteral("customized.cs"));
  open();
  const int generation = state().generation;
  bloc->add(ApplyOtherProjectCoordSystem{other});
  EXPECT_EQ(state().srcEllipsoid.a, 6378000.5);
  EXPECT_EQ(state().srcEllipsoid.fOfReciprocal, 298.5);
  EXPECT_EQ(state().projection.centralMeridian, 114.0);
  EXPECT_EQ(state().generation, generation + 1);
  EXPECT_EQ(state().name.value(), QStringLiteral("default"));

  // Without a system, or with its file gone or unreadable, nothing changes.
  RtkProject without = other;
  // Works on a copy, so other keeps its system and only this project is without one.
  without.coordinateSystem.reset();
  const RtkProject gone = world.projectWithFixture(QStringLiteral("gauss.cs"));
  ASSERT_TRUE(QFile::remove(gone.coordinateSystem->path));
  const RtkProject unreadable = world.projectWithFixture(QStringLiteral("truncated.cs"));
  const CoordSystemState before = state();
  for (const RtkProject& p : {without, gone, unreadable}) {
    bloc->add(ApplyOtherProjectCoordSystem{p});
    EXPECT_EQ(state(), before) << p.projectId.toStdString();
  }
}

TEST_F(CoordSystemBlocTest, theSavedSystemReadsBackInViewModeWithItsOffGroupsOff) {
  const RtkProject other = world.projectWithFixture(QStringLiteral("linear.cs"));
  open();
  bloc->add(ApplyOtherProjectCoordSystem{other});
  bloc->add(Save{});
  ASSERT_EQ(state().status, CreateProjectStatus::created);
  auto current = world.projects.currentProject();
  ASSERT_TRUE(current && current->coordinateSystem);
  // The unseen d, e and f of the band fitting are saved unchanged.
  EXPECT_EQ(fileBytes(current->coordinateSystem->path), fixtureBytes(QStringLiteral("linear.cs")));
  // Must be a copy: open() below replaces the bloc that state() refers into. The configs are
  // compared and not the whole states, because a saved page has the status created and a newly
  // opened view does not.
  const CoordSystemState saved = state();
  open(current->coordinateSystem->id);
  EXPECT_EQ(state().config(), saved.config());
  EXPECT_EQ(state().datumModel.type, DatumModelType::none);
}

}  // namespace
}  // namespace kavo::test
