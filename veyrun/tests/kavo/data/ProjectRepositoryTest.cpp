#include "kavo/data/ProjectRepository.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "common/support/SqliteShell.h"
#include "kavo/support/TransformationStandIn.h"
#include "support/MemorySecureStore.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace kavo {
namespace {

using veyrun::emulator::ScriptedReply;
using veyrun::test::await;
using veyrun::test::waitUntil;

// Gives empty bytes when the file cannot be opened, so a caller cannot tell a missing file from an
// empty one.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes latitude and longitude in decimal degrees and the height in metres. The other two forms
// stay unset, which is what makes the repository ask the service for them. The times are fixed so
// that points differ only by what the test passes in.
CoordPoint blhPoint(const QString& id, double b, double l, double h) {
  CoordPoint point;
  point.id = id;
  point.name = id;
  point.type = QStringLiteral("input");
  point.originalCoordSystem = QStringLiteral("BLH");
  point.blh = BlhCoord{b, l, h};
  point.createdAt = QDateTime::fromMSecsSinceEpoch(1715954587042, Qt::UTC);
  point.updatedAt = point.createdAt;
  return point;
}

// A system whose plane is a 3-degree zone on 114 E, so the stand-in's tmerc is meaningful.
CoordinateSystemConfig zone114() {
  // Each copyWith changes only the fields it is given: the inner one swaps the meridian, the outer
  // one puts that projection back into an otherwise default system.
  auto config = CoordinateSystemConfig::defaultConfig();
  return config.copyWith({.projection = config.projection.copyWith({.centralMeridian = 114.0})});
}

class ProjectRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override { repository = std::make_unique<ProjectRepository>(secrets, settings()); }
  // The limit of 1500 ms is short enough for the silent reply to run out within a test, yet well
  // above the 300 ms delay used in the overlap test.
  TransformationSettings settings() const {
    TransformationSettings s;
    s.port = standIn.port();
    s.timeoutMs = 1500;
    return s;
  }
  QString dataDir() const { return folders.path("support") + QStringLiteral("/kavo"); }
  // Makes a project on the 114 E zone current.
  RtkProject zoneProject() {
    auto made = repository->projectBuilder().setName(QStringLiteral("zone")).create(zone114());
    EXPECT_TRUE(made) << (made ? "" : made.error().detail.toStdString());
    EXPECT_TRUE(repository->applyProject(*made));
    return *made;
  }
  // A lookup that fails marks the test as failed, while a point that is simply not there gives
  // nullopt without a failure. Tests can therefore use an empty result as proof of absence.
  std::optional<CoordPoint> stored(const QString& id) {
    auto found = repository->findPoint(id);
    EXPECT_TRUE(found);
    return found ? *found : std::nullopt;
  }

  veyrun::test::TempFolders folders;
  std::map<QString, QString> entries;
  veyrun::test::MemorySecureStore secrets{entries};
  test::TransformationStandIn standIn;
  std::unique_ptr<ProjectRepository> repository;
};

TEST_F(ProjectRepositoryTest, theFirstCurrentProjectMakesTheDefaultProjectItsFolderAndRecord) {
  auto project = repository->currentProject();
  ASSERT_TRUE(project) << project.error().detail.toStdString();
  EXPECT_EQ(project->name, QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")));
  const QString realm = dataDir() + QStringLiteral("/kavo.realm");
  // Read with the SQLite shell, so the file layout itself is pinned and not just what the
  // repository reports. A changed schema version, column or column order fails here.
  EXPECT_EQ(veyrun::test::sqliteShell(realm, "PRAGMA user_version").out, "6");
  // The choice is a single row with id 0 that holds the project's id; a project id of "abc" would
  // read as "0|abc".
  EXPECT_EQ(veyrun::test::sqliteShell(realm, "SELECT id, project FROM CurrentProject").out,
            "0|" + project->projectId);
  EXPECT_EQ(veyrun::test::sqliteShell(
                realm, "SELECT group_concat(name, ' ') FROM pragma_table_info('RtkProject')")
                .out,
            "projectId name worker description coordinateSystem createdAt updatedAt version "
            "syncDate");
  EXPECT_EQ(veyrun::test::sqliteShell(
                realm, "SELECT group_concat(name, ' ') FROM pragma_table_info('CoordPoint')")
                .out,
            "id name type originalCoordSystem blh enu ecef solSatellite deviceHeight "
            "deviceHeightType createdAt updatedAt");
  const QString cs = dataDir() + "/project/" + project->projectId + "/default.cs";
  // The project's own copy must match the fixture byte for byte, so a change in number format or
  // line ends counts as a failure.
  EXPECT_EQ(QCryptographicHash::hash(fileBytes(cs), QCryptographicHash::Md5),
            QCryptographicHash::hash(
                fileBytes(QString::fromUtf8(VEYRUN_KAVO_DATA_FIXTURES) + "/default.cs"),
                QCryptographicHash::Md5));
  ASSERT_TRUE(project->coordinateSystem);
  EXPECT_EQ(project->coordinateSystem->path, QFileInfo(cs).absoluteFilePath());
  // Again, and after a restart: the same project.
  EXPECT_EQ(repository->currentProject()->projectId, project->projectId);
  ProjectRepository restarted(secrets, settings());
  EXPECT_EQ(restarted.currentProject()->projectId, project->projectId);
  // Three more calls, two objects, one row: the default project is made only when no choice is
  // recorded.
  EXPECT_EQ(veyrun::test::sqliteShell(realm, "SELECT count(*) FROM RtkProject").out, "1");
}

TEST_F(ProjectRepositoryTest, theDefaultProjectLeavesAProjectUnderConstructionAlone) {
  // The repository hands out one shared builder by reference. Making the default project must not
  // go through its name, id or status stream, or a project being edited would be lost.
  ProjectBuilder& builder = repository->projectBuilder();
  builder.setName(QStringLiteral("being edited"));
  const QString building = builder.projectId();
  auto stream = builder.status();
  int closed = 0;
  QObject::connect(stream.get(), &BuilderStatus::closed, [&] { ++closed; });
  auto current = repository->currentProject();
  ASSERT_TRUE(current);
  EXPECT_NE(current->projectId, building);
  EXPECT_EQ(builder.name(), QStringLiteral("being edited"));
  EXPECT_EQ(builder.projectId(), building);
  // Lets events still in the queue run before the count is read; a close that was merely pending
  // would otherwise go unseen.
  QCoreApplication::processEvents();
  EXPECT_EQ(closed, 0);
}

TEST_F(ProjectRepositoryTest, theBuilderStreamsItsStatusesAndNamesByTheMinute) {
  ProjectBuilder& builder = repository->projectBuilder();
  builder.newProject();
  // The time part uses a dash, as in "2031.02.03 09-05". The default project's name, by contrast,
  // is the date alone.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2} \\d{2}-\\d{2}$"))
                  .match(builder.name())
                  .hasMatch())
      << builder.name().toStdString();
  auto stream = builder.status();
  std::vector<CreateProjectStatus> seen;
  QObject::connect(stream.get(), &BuilderStatus::status,
                   [&](CreateProjectStatus s) { seen.push_back(s); });
  // The first status arrives through the event loop after the connection is made, so the test
  // waits for it. Calling create() earlier could mix up the order that is checked below.
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
  builder.setWorkerName(QStringLiteral("Li"));
  auto made = builder.create(CoordinateSystemConfig::defaultConfig());
  ASSERT_TRUE(made);
  // There is no wait between create() and this check, so the created status and the closing of the
  // stream must both have happened by the time create() returns.
  EXPECT_EQ(seen, (std::vector{CreateProjectStatus::newProject, CreateProjectStatus::created}));
  EXPECT_TRUE(stream->isClosed());
  ASSERT_TRUE(made->worker);
  EXPECT_EQ(made->worker->name, QStringLiteral("Li"));
  // The next project with the same worker name links the same worker.
  auto second = builder.setWorkerName(QStringLiteral("Li")).create(zone114());
  ASSERT_TRUE(second && second->worker);
  // Workers are matched by name: the same id shows that the second project did not add another
  // "Li".
  EXPECT_EQ(second->worker->id, made->worker->id);
  // A fresh stream starts with newProject for the next project.
  auto next = builder.status();
  // Only newProject is counted, so a status left over from the finished project would not satisfy
  // the wait.
  int fresh = 0;
  QObject::connect(next.get(), &BuilderStatus::status, [&](CreateProjectStatus s) {
    if (s == CreateProjectStatus::newProject) ++fresh;
  });
  ASSERT_TRUE(waitUntil([&] { return fresh == 1; }));
  EXPECT_FALSE(next->isClosed());
}

TEST_F(ProjectRepositoryTest, aFailedCoordinateSystemWriteStoresNothingAndKeepsTheStreamOpen) {
  ProjectBuilder& builder = repository->projectBuilder();
  // The id is fixed before create() runs, which lets the test block the path the file will take.
  const QString id = builder.projectId();
  auto stream = builder.status();
  // A folder where the file must go: the atomic write cannot land.
  ASSERT_TRUE(QDir().mkpath(dataDir() + "/project/" + id + "/default.cs"));
  auto made = builder.create(CoordinateSystemConfig::defaultConfig());
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().code, RepositoryCode::fileSystem);
  // The stream closes only on success, so a listener can stay connected while the user tries
  // again.
  EXPECT_FALSE(stream->isClosed());
  auto found = repository->findProjectById(id);
  // The lookup has two layers: the outer result says that the query worked, the inner optional
  // says whether there is such a project. Both are checked, since a failed query would prove
  // nothing about what was stored.
  ASSERT_TRUE(found);
  EXPECT_FALSE(*found);
}

TEST_F(ProjectRepositoryTest, aChoiceMadeBeforeAnyRecordOutlivesTheRun) {
  // currentProject() is deliberately not called first. That call would write the choice record,
  // and applyProject() must be able to create the record by itself.
  auto made = repository->projectBuilder().setName(QStringLiteral("chosen")).create(zone114());
  ASSERT_TRUE(made);
  QSignalSpy announced(repository.get(), &ProjectRepository::currentProjectChanged);
  ASSERT_TRUE(repository->applyProject(*made));
  EXPECT_EQ(announced.count(), 1);
  ProjectRepository restarted(secrets, settings());
  auto current = restarted.currentProject();
  ASSERT_TRUE(current);
  EXPECT_EQ(current->projectId, made->projectId);
  EXPECT_EQ(current->name, QStringLiteral("chosen"));
}

TEST_F(ProjectRepositoryTest, deletingProjectsKeepsTheCurrentOneAndNeverLeavesTheProjectRoot) {
  const RtkProject current = zoneProject();
  // The current project is refused before anything is removed, since the choice record would
  // otherwise name a project that is gone.
  auto refused = repository->deleteProject(current);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, RepositoryCode::refused);
  auto other = repository->projectBuilder().create(CoordinateSystemConfig::defaultConfig());
  ASSERT_TRUE(other);
  const QString folder = dataDir() + "/project/" + other->projectId;
  ASSERT_TRUE(QFileInfo::exists(folder));
  ASSERT_TRUE(repository->deleteProject(*other));
  EXPECT_FALSE(QFileInfo::exists(folder));
  // Deletion covers the folder, the project record and the coordinate system record; each is
  // checked on its own.
  EXPECT_FALSE(*repository->findProjectById(other->projectId));
  EXPECT_FALSE(
      CoordinateSystemRepository(secrets).coordinateSystemById(other->coordinateSystem->id));
  // A project folder that is a link out of the root: the outside stays whole.
  auto linked = repository->projectBuilder().create(CoordinateSystemConfig::defaultConfig());
  ASSERT_TRUE(linked);
  const QString linkedFolder = dataDir() + "/project/" + linked->projectId;
  // The real folder is replaced by a link of the same name. A recursive removal that followed the
  // link would empty the folder outside, and keep.txt shows whether that happened.
  ASSERT_TRUE(QDir(linkedFolder).removeRecursively());
  const QString outside = folders.path("outside");
  ASSERT_TRUE(QDir().mkpath(outside));
  QFile(outside + "/keep.txt").open(QIODevice::WriteOnly);
  ASSERT_TRUE(QFile::link(outside, linkedFolder));
  ASSERT_TRUE(repository->deleteProject(*linked));
  EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
  // As a path under the project root, an empty id or "." means the root itself, ".." means its
  // parent and "../x" a sibling. The backslash is a separator on Windows.
  for (const QString& id : {QString(), QStringLiteral("."), QStringLiteral(".."),
                            QStringLiteral("../x"), QStringLiteral("a\\b")}) {
    // Only the id differs from a well-formed record, and the code must be invalidId, so a refusal
    // for another reason does not pass.
    RtkProject bad = *other;
    bad.projectId = id;
    auto result = repository->deleteProject(bad);
    ASSERT_FALSE(result) << id.toStdString();
    EXPECT_EQ(result.error().code, RepositoryCode::invalidId);
  }
}

TEST_F(ProjectRepositoryTest, pointsNeedACurrentProjectAndAPlainId) {
  // Must run before zoneProject(), as the fixture starts without a current project.
  auto early = await(repository->addPoint(blhPoint("p", 22.6, 114.0, 1.0)));
  ASSERT_FALSE(early);
  EXPECT_EQ(early.error().code, RepositoryCode::noCurrentProject);
  EXPECT_FALSE(repository->deletePoint({blhPoint("p", 0, 0, 0)}));
  zoneProject();
  // The id later becomes a folder name for the point's photos, so one with path parts is turned
  // away when the point is added.
  auto bad = await(repository->addPoint(blhPoint("../p", 22.6, 114.0, 1.0)));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().code, RepositoryCode::invalidId);
  CoordPoint missing = blhPoint("m", 0, 0, 0);
  // The type still says BLH, but the form it names is now missing, so there is nothing to convert
  // from.
  missing.blh.reset();
  auto noForm = await(repository->addPoint(missing));
  ASSERT_FALSE(noForm);
  EXPECT_EQ(noForm.error().code, RepositoryCode::missingForm);
  // All three refusals come before any traffic: a rejected point costs no request.
  EXPECT_TRUE(standIn.requests().empty());
}

// The road of one geodetic point: the points file, the two requests and their exact targets,
// and forms that agree with PROJ's own cct on the same input.
TEST_F(ProjectRepositoryTest, aGeodeticPointGetsItsPlaneAndEarthCentredFormsFromTheService) {
  const RtkProject project = zoneProject();
  QSignalSpy added(repository.get(), &ProjectRepository::coordPointChanged);
  auto done = await(repository->addPoint(blhPoint("a", 22.6083333, 114.0666667, 50.0)));
  ASSERT_TRUE(done) << done.error().detail.toStdString();
  ASSERT_EQ(standIn.requests().size(), 2u);
  // Degrees are sent as degrees, minutes and seconds with the degrees padded to three digits. For
  // 22.6083333, 0.6083333 * 60 = 36.499998 gives 36 minutes, and 0.499998 * 60 gives 29.99988
  // seconds. The longitude leaves 0.000002 minutes, which is 0.00012 seconds.
  const QString line = QStringLiteral("point 022:36:29.99988 114:04:00.00012 50.0");
  const QString points = QDir(dataDir()).filePath("points.txt");
  // Each path travels as one query value, so its slashes must appear as %2F for the target to
  // match exactly.
  const QString encodedPoints = QString(points).replace('/', QStringLiteral("%2F"));
  const QString encodedCs =
      QString(project.coordinateSystem->path).replace('/', QStringLiteral("%2F"));
  for (int i = 0; i < 2; ++i) {
    const auto& seen = standIn.requests()[size_t(i)];
    EXPECT_EQ(seen.pointsFile, line.toUtf8());
    // The source stays 4, the geodetic form, for both requests. The first asks for target 2, the
    // plane, and the second for target 1, the earth-centred form; tests that script a single reply
    // rely on this order.
    EXPECT_EQ(
        QString::fromLatin1(seen.target),
        QStringLiteral("/transfer_by_file?config_file=%1&points_file=%2&solve_type=1&"
                       "coordinate_source=4&coordinate_target=%3")
            .arg(encodedCs, encodedPoints, i == 0 ? QStringLiteral("2") : QStringLiteral("1")));
    EXPECT_EQ(seen.configFile, project.coordinateSystem->path);
  }
  const auto point = stored("a");
  ASSERT_TRUE(point && point->enu && point->ecef && point->blh);
  // Compared exactly: the typed value is stored as it came and not read back from the rounded text
  // that was sent.
  EXPECT_EQ(point->blh->b, 22.6083333);
  // PROJ's own tools on the typed input.
  const auto cct = [](const QStringList& args) {
    QProcess tool;
    tool.start(QStringLiteral("cct"),
               QStringList{QStringLiteral("-d"), QStringLiteral("6")} + args);
    // PROJ takes longitude before latitude here, the reverse of the order in the points file.
    tool.write("114.0666667 22.6083333 50.0\n");
    // Ends the tool's input; cct reads until then and would otherwise keep waiting until the time
    // limit.
    tool.closeWriteChannel();
    tool.waitForFinished(veyrun_test::scaledMs(10000));
    QStringList out = QString::fromLatin1(tool.readAllStandardOutput()).simplified().split(' ');
    return out;
  };
  // The constants repeat the zone of zone114(): meridian 114, scale 1 and a false easting of
  // 500000. This tool prints the easting first, so index 0 is compared with e.
  const QStringList plane = cct({"+proj=tmerc", "+lon_0=114", "+k=1", "+x_0=500000", "+y_0=0",
                                 "+a=6378137", "+rf=298.2572221"});
  ASSERT_GE(plane.size(), 3);
  EXPECT_NEAR(point->enu->e, plane[0].toDouble(), 0.001);
  EXPECT_NEAR(point->enu->n, plane[1].toDouble(), 0.001);
  EXPECT_NEAR(point->enu->u, 50.0, 0.001);
  const QStringList cart = cct({"+proj=cart", "+a=6378137", "+rf=298.2572221"});
  ASSERT_GE(cart.size(), 3);
  EXPECT_NEAR(point->ecef->x, cart[0].toDouble(), 0.001);
  EXPECT_NEAR(point->ecef->y, cart[1].toDouble(), 0.001);
  EXPECT_NEAR(point->ecef->z, cart[2].toDouble(), 0.001);
  ASSERT_EQ(added.count(), 1);
  // The listener gets the kind of change and the points concerned, so it can update a list without
  // reading all of it again.
  const auto note = added.at(0).at(0).value<RepositoryNotification>();
  EXPECT_EQ(note.type, ChangeType::add);
  ASSERT_EQ(note.items.size(), 1u);
  EXPECT_EQ(note.items[0].id, QStringLiteral("a"));
  ASSERT_EQ(repository->currentProject()->points.size(), 1u);
}

TEST_F(ProjectRepositoryTest, withTheServiceStoppedAPointKeepsOnlyItsBaseForm) {
  zoneProject();
  standIn.stop();
  // Adding still succeeds: a service that cannot be reached costs the derived forms, not the
  // measured point.
  ASSERT_TRUE(await(repository->addPoint(blhPoint("a", 22.6, 114.1, 5.0))));
  const auto point = stored("a");
  ASSERT_TRUE(point && point->blh);
  EXPECT_FALSE(point->enu);
  EXPECT_FALSE(point->ecef);
}

TEST_F(ProjectRepositoryTest, badRepliesYieldNoneForTheirFormOnly) {
  zoneProject();
  // Several bodies would pass a looser check. The 500 reply carries three good numbers, so the
  // status alone must rule it out; two blanks leave an empty field between them; NaN and Infinity
  // are spellings that many number parsers accept. The last two cases test a broken connection and
  // the 1500 ms limit.
  const struct {
    const char* name;
    ScriptedReply reply;
  } cases[] = {
      {"status 500", ScriptedReply::withStatus(500, "point 1 2 3")},
      {"not UTF-8", ScriptedReply::withBody("point 1 \xff 3")},
      {"two blanks", ScriptedReply::withBody("point  2500000.123 500000.456 12.5")},
      {"three fields", ScriptedReply::withBody("point 2500000.123 500000.456")},
      {"not a number", ScriptedReply::withBody("point 1 x 3")},
      {"NaN", ScriptedReply::withBody("point NaN 2 3")},
      {"Infinity", ScriptedReply::withBody("point 1 Infinity 3")},
      {"closed mid-body", ScriptedReply::doing(ScriptedReply::Action::closeMidBody)},
      {"silent past the limit", ScriptedReply::doing(ScriptedReply::Action::silent)},
  };
  int n = 0;
  for (const auto& c : cases) {
    standIn.script(c.reply);  // the plane request; the earth-centred one is computed
    // A new id for each case, so that a form kept from an earlier case cannot hide a wrong result.
    const QString id = QStringLiteral("p%1").arg(n++);
    auto done = await(repository->addPoint(blhPoint(id, 22.6, 114.1, 5.0)));
    ASSERT_TRUE(done) << c.name;
    const auto point = stored(id);
    ASSERT_TRUE(point) << c.name;
    EXPECT_FALSE(point->enu) << c.name;
    EXPECT_TRUE(point->ecef) << c.name;
  }
  // The counterpart to the table: with one blank between fields and finite numbers the reply is
  // taken, so the refusals above are not caused by the set-up.
  standIn.script(ScriptedReply::withBody("point 2500000.123 500000.456 12.5"));
  ASSERT_TRUE(await(repository->addPoint(blhPoint("good", 22.6, 114.1, 5.0))));
  const auto good = stored("good");
  ASSERT_TRUE(good && good->enu);
  // Plane replies come as northing, easting, height, whereas EnuCoord starts with the easting.
  EXPECT_EQ(good->enu->n, 2500000.123);
  EXPECT_EQ(good->enu->e, 500000.456);
  EXPECT_EQ(good->enu->u, 12.5);
}

TEST_F(ProjectRepositoryTest, aGeodeticResultOutsideTheGlobeIsRefused) {
  zoneProject();
  CoordPoint plane;
  plane.id = QStringLiteral("e");
  plane.originalCoordSystem = QStringLiteral("enu");  // any letter case
  plane.enu = EnuCoord{500000.0, 2500000.0, 1.0};
  plane.createdAt = QDateTime::currentDateTimeUtc();
  plane.updatedAt = plane.createdAt;
  standIn.script(ScriptedReply::withStatus(200, "point 1 2 3"));    // ECEF
  // Latitude 91 lies beyond the pole at 90. The line is well formed, so only the range check can
  // refuse it, and the earth-centred form from the reply before it must survive.
  standIn.script(ScriptedReply::withStatus(200, "point 91 10 3"));  // BLH out of range
  ASSERT_TRUE(await(repository->addPoint(plane)));
  const auto point = stored("e");
  ASSERT_TRUE(point && point->ecef && point->enu);
  EXPECT_FALSE(point->blh);
  ASSERT_EQ(standIn.requests().size(), 2u);
  // The points file puts the northing first, so the coordinate built as {500000, 2500000, 1} is
  // sent with its first two numbers swapped.
  EXPECT_EQ(standIn.requests()[0].pointsFile, QByteArray("point 2500000.0 500000.0 1.0"));
  EXPECT_TRUE(standIn.requests()[0].target.endsWith("coordinate_source=2&coordinate_target=1"));
}

TEST_F(ProjectRepositoryTest, aStoredPointKeepsAFormWhoseNewRequestFailed) {
  zoneProject();
  ASSERT_TRUE(await(repository->addPoint(blhPoint("a", 22.6, 114.1, 5.0))));
  auto before = stored("a");
  ASSERT_TRUE(before && before->enu && before->ecef);
  CoordPoint edited = *before;
  edited.blh = BlhCoord{22.7, 114.2, 6.0};
  // Hits the first request, the plane one. The second is computed as usual, so one edit shows both
  // outcomes side by side.
  standIn.script(ScriptedReply::withStatus(500));
  ASSERT_TRUE(await(repository->addOtherCoord(edited)));
  const auto after = stored("a");
  ASSERT_TRUE(after && after->enu && after->ecef);
  // A failed request means no new value, not an empty one: the plane form still belongs to the old
  // position while the geodetic form is already the new one.
  EXPECT_EQ(after->enu->n, before->enu->n);    // kept
  EXPECT_NE(after->ecef->x, before->ecef->x);  // computed anew
  EXPECT_EQ(after->blh->b, 22.7);
}

TEST_F(ProjectRepositoryTest, overlappingTransformationsNeverSeeEachOthersPoints) {
  const RtkProject project = zoneProject();
  // The first request is computed late, from the points file as it is by then.
  ScriptedReply slow;
  // During the 300 ms the second point has time to overwrite the shared points file, unless the
  // repository holds it back until the first is done.
  slow.delay = std::chrono::milliseconds(300);
  standIn.script(slow);
  // Both calls start before either is awaited; awaiting the first at once would remove the overlap
  // under test.
  auto first = repository->addPoint(blhPoint("a", 22.6, 114.1, 5.0));
  auto second = repository->addPoint(blhPoint("b", 23.5, 114.2, 7.0));
  ASSERT_TRUE(await(std::move(first)));
  ASSERT_TRUE(await(std::move(second)));
  ASSERT_EQ(standIn.requests().size(), 4u);
  const auto a = stored("a");
  ASSERT_TRUE(a && a->enu);
  const QString cs = QString::fromUtf8(fileBytes(project.coordinateSystem->path));
  // Worked out apart from the repository, from point a's own input and target 2, the plane. Had
  // the first request read b's line, the northing would be off by roughly 0.9 degrees, about 100
  // km.
  const auto expected = test::TransformationStandIn::compute(cs, 22.6, 114.1, 5.0, 2);
  ASSERT_TRUE(expected);
  EXPECT_NEAR(a->enu->n, (*expected)[0], 0.001);
  EXPECT_NEAR(a->enu->e, (*expected)[1], 0.001);
}

TEST_F(ProjectRepositoryTest, deletingPointsAnnouncesThemAllButNotAFailedTransaction) {
  zoneProject();
  // With the service off each point is stored with its geodetic form alone, which makes the row
  // count at the end easy to predict.
  standIn.stop();
  for (const char* id : {"a", "b", "c"}) {
    ASSERT_TRUE(await(repository->addPoint(blhPoint(id, 22.6, 114.1, 5.0))));
  }
  QSignalSpy notes(repository.get(), &ProjectRepository::coordPointChanged);
  ASSERT_TRUE(repository->deletePoint({*stored("a")}));
  const CoordPoint b = *stored("b");
  // Inside another write the deletion's own transaction cannot start.
  auto store = repository->realm();
  ASSERT_TRUE(store);
  // The outer write returns success although the deletion inside it fails, so the failure stays
  // with the inner call.
  auto outer = (*store)->write([&](veyrun::StoreWriter&) -> veyrun::StoreResult<void> {
    EXPECT_FALSE(repository->deletePoint({b}));
    return {};
  });
  ASSERT_TRUE(outer);
  // Still only the note for "a": a deletion that did not commit must not tell listeners that "b"
  // is gone.
  EXPECT_EQ(notes.count(), 1);
  EXPECT_TRUE(stored("b"));
  // "a" is gone already: skipped, and still announced.
  ASSERT_TRUE(repository->deletePoint({b, blhPoint("a", 0, 0, 0)}));
  ASSERT_EQ(notes.count(), 2);
  // Two items, although only "b" was still stored: the note lists what was asked for.
  EXPECT_EQ(notes.at(1).at(0).value<RepositoryNotification>().items.size(), 2u);
  EXPECT_FALSE(stored("b"));
  EXPECT_EQ(repository->currentProject()->points.size(), 1u);
  // The forms of a deleted point stay in the store.
  EXPECT_EQ(
      veyrun::test::sqliteShell(dataDir() + "/kavo.realm", "SELECT count(*) FROM BlhCoord").out,
      "3");
}

TEST_F(ProjectRepositoryTest, photosAreCopiedNamedByTheirTimeAndRemovedOnlyFromTheirFolder) {
  zoneProject();
  standIn.stop();
  ASSERT_TRUE(await(repository->addPoint(blhPoint("a", 22.6, 114.1, 5.0))));
  const CoordPoint point = *stored("a");
  const QString shot = folders.path("temp") + "/shot.jpg";
  QFile(shot).open(QIODevice::WriteOnly);
  // The file name is made from this time, down to the millisecond: 42 ms is padded to 042, giving
  // 24-05-17_14-03-07-042.jpg.
  const QDateTime at(QDate(2024, 5, 17), QTime(14, 3, 7, 42));
  ASSERT_TRUE(repository->addCoordinatesImage(point, shot, at));
  const QString copy = dataDir() + "/coordinateRes/a/images/24-05-17_14-03-07-042.jpg";
  EXPECT_TRUE(QFileInfo::exists(copy));
  // The original is gone once the copy stands, and that is also what makes the next attempt fail.
  EXPECT_FALSE(QFileInfo::exists(shot));
  EXPECT_EQ(stored("a")->imagePaths, QStringList{QFileInfo(copy).absoluteFilePath()});
  // A failed copy records nothing.
  EXPECT_FALSE(repository->addCoordinatesImage(point, shot, at.addSecs(1)));
  EXPECT_EQ(stored("a")->imagePaths.size(), 1);
  // One entry is left, so 0 is the only valid index and 1 is the first one past the end.
  auto range = repository->removeCoordinatesImage(point, 1);
  ASSERT_FALSE(range);
  EXPECT_EQ(range.error().code, RepositoryCode::outOfRange);
  ASSERT_TRUE(repository->removeCoordinatesImage(point, 0));
  EXPECT_FALSE(QFileInfo::exists(copy));
  EXPECT_TRUE(stored("a")->imagePaths.isEmpty());
  // An entry naming a file elsewhere: only the entry goes.
  const QString elsewhere = folders.path("documents") + "/precious.jpg";
  QFile(elsewhere).open(QIODevice::WriteOnly);
  auto s = repository->realm();
  // Writes the list straight into the store, as addCoordinatesImage() would only ever record its
  // own copy.
  ASSERT_TRUE((*s)->write([&](veyrun::StoreWriter& w) {
    return w.setList(CoordPoint::imagePathsSchema().name, QStringLiteral("a"), {elsewhere});
  }));
  ASSERT_TRUE(repository->removeCoordinatesImage(point, 0));
  // A recorded path is not enough to delete a file: it must also lie in the point's own image
  // folder.
  EXPECT_TRUE(QFileInfo::exists(elsewhere));
  EXPECT_TRUE(stored("a")->imagePaths.isEmpty());
}

TEST_F(ProjectRepositoryTest, theListWatchFollowsPointsAndTheirForms) {
  zoneProject();
  auto watch = repository->pointsChanges();
  ASSERT_TRUE(watch);
  int fired = 0;
  QObject::connect(watch.get(), &veyrun::StoreWatch::fired, [&] { ++fired; });
  // The watch fires once on its own at the start; waiting for that keeps it apart from the notice
  // for the added point.
  ASSERT_TRUE(waitUntil([&] { return fired == 1; }));
  ASSERT_TRUE(await(repository->addPoint(blhPoint("a", 22.6, 114.1, 5.0))));
  ASSERT_TRUE(waitUntil([&] { return fired == 2; }));
  CoordPoint edited = *stored("a");
  // Keeps the stored row, so the edit refers to the same geodetic record. Nothing but this linked
  // form differs from the stored point, and the watch on the list must fire all the same.
  edited.blh = BlhCoord{22.7, 114.2, 6.0, edited.blh->row};
  standIn.setComputing(false);
  ASSERT_TRUE(await(repository->addOtherCoord(edited)));
  ASSERT_TRUE(waitUntil([&] { return fired == 3; }));
}

TEST(CoordPointExtTest, phaseCenterHeightByHeightType) {
  CoordPoint point;
  // The result has two layers: the call succeeds, and its value is empty because no height was
  // entered.
  EXPECT_EQ(*CoordPointExt::phaseCenterHeight(point), std::nullopt);
  point.deviceHeight = 1.5;
  EXPECT_EQ(*CoordPointExt::phaseCenterHeight(point), 1.5);
  point.deviceHeightType = QStringLiteral("poleHeight");
  // For a pole the offset to the phase centre is added, 1.5 + 0.1699 = 1.6699. Without a type, or
  // with antennaHeight, the height counts as it is.
  EXPECT_EQ(*CoordPointExt::phaseCenterHeight(point), 1.5 + 0.1699);
  EXPECT_NEAR(**CoordPointExt::phaseCenterHeight(point), 1.6699, 1e-12);
  point.deviceHeightType = QStringLiteral("antennaHeight");
  EXPECT_EQ(*CoordPointExt::phaseCenterHeight(point), 1.5);
  point.deviceHeightType = QStringLiteral("tripod");
  // An unknown type makes the call itself fail instead of passing the bare height on as if it were
  // right.
  EXPECT_FALSE(CoordPointExt::phaseCenterHeight(point));
}

}  // namespace
}  // namespace kavo
