// The point pages' controller against the sorvik emulator's record points and the control-point
// file on Apache's WebDAV; failures Apache never gives come from a scripted peer.
#include "ui/slam/control_point/RecordPointController.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QFile>
#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/webdav/ApacheDav.h"
#include "common/webdav/ScriptedHttpServer.h"
#include "support/TakenAnswers.h"
#include "ui/slam/control_point/ControlPointWorld.h"
#include "ui/slam/control_point/SlamControlPointEditController.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::ControlPointWorld;
using test::waitUntil;

// A file that cannot be opened reads as the marker "<no file>", not as empty bytes. A comparison
// of the bytes before and after a save therefore also notices a file that was created or deleted.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

WebDavSettings loopbackDav(int port) {
  WebDavSettings settings;
  settings.port = port;
  settings.dav.allowRequest = [](const QUrl& url) { return QHostAddress(url.host()).isLoopback(); };
  return settings;
}

// The scanner's point 3, renamed A1, with no height.
GcpParameter pointThreeAsA1() {
  // Written to the file this becomes "0003\t1.5\t2.0\t0.0\tnull\tA1": the index padded to four
  // digits, whole numbers with one decimal, the absent z as 0.0 and the absent time as "null".
  return {.recordPoint = {.name = "A1",
                          .index = 3,
                          .time = std::nullopt,
                          .type = SlamRecordPointType::control},
          .x = 1.5,
          .y = 2,
          .z = std::nullopt};
}

// Tests call open() to get a world, a loaded controller and a first list, then change the
// emulator's state and call refresh() to let the controller see it. Table tests call open() once
// per row, which tears down the previous pair and starts on a fresh folder.
class RecordPointControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dav.isRunning()) << dav.errorLog().toStdString(); }

  // A project folder on Apache holding `file` as "oriented_gcp.txt" (none: no file), the
  // scanner reporting it, and the controller loaded.
  void open(const std::optional<QByteArray>& file, int port = 0) {
    // The controller goes before the world whose timers and scanner it uses.
    points.reset();
    // Both are dropped before anything new is set up, so a second open() in one test does not
    // carry over scripted replies, toasts or timers from the row before.
    world.reset();
    folder = dav.makeTestFolder();
    const QString project = dav.documentRoot() + "/" + folder + "/P001";
    QDir().mkpath(project);
    if (file) {
      QFile out(project + "/oriented_gcp.txt");
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(*file);
      out.close();
      dav.handOver(out.fileName());
    }
    // The folder is handed over in each case, also when no file was put in it, since a save may
    // then have to create the file there.
    dav.handOver(project);
    // Port 0 stands for Apache's own port. Another port sends the WebDAV requests to a scripted
    // peer, while the folder is still made on Apache's disk.
    world = std::make_unique<ControlPointWorld>(
        ControlPointWorld::Options{.model = emulator::ScannerModel::sorvik,
                                   .serial = QStringLiteral("SORVIK2204001"),
                                   .firmware = 30021,
                                   .address = QHostAddress(QStringLiteral("127.0.0.1")),
                                   .webDav = loopbackDav(port ? port : dav.port())});
    ASSERT_TRUE(world->started);
    // The scanner reports the path relative to the document root, and it names the same P001
    // folder that was made above. It is set before the controller starts, because the controller's
    // first load needs it to find the file.
    world->scanner.state().projectPath = "/" + folder + "/P001";
    // The order gives the indices: P0 is index 0 and P3 is index 3, the point that most tests here
    // save.
    for (const char* name : {"P0", "P1", "P2", "P3"}) world->addListedPoint(name);
    world->startJob();
    // The refresh interval has to match the step that refresh() advances; with a longer interval
    // here, one call would not bring a new list.
    points = std::make_unique<RecordPointController>(
        RecordPointControllerDeps{.device = *world->device,
                                  .timers = world->timers,
                                  .toasts = world->toastService,
                                  .dialogs = world->dialogs,
                                  .webDav = loopbackDav(port ? port : dav.port()),
                                  .refreshInterval = 2s});
    // The load of the file and the list of points end separately. hasLoaded() covers the file, and
    // the refresh after it makes sure that recordPoints() is filled when open() returns.
    points->onInit();
    ASSERT_TRUE(waitUntil([&] { return points->hasLoaded(); }, test::longWait));
    refresh();
  }
  // One refresh, its answer taken.
  void refresh() {
    // The spy is made before the timers move, so an answer that comes quickly is still counted.
    QSignalSpy read(points.get(), &RecordPointController::listUpdated);
    // This moves the world's timers by one refresh interval; the answer itself travels over a real
    // socket, which is why the next line still has to wait.
    world->timers.advance(2s);
    ASSERT_TRUE(waitUntil([&] { return read.count() >= 1; }, test::longWait));
  }
  [[nodiscard]] QString filePath() const {
    return dav.documentRoot() + "/" + folder + "/P001/oriented_gcp.txt";
  }
  // Finds the point by its scanner index, not by its row. The address points into the controller's
  // list, so look the point up again after a refresh or a load, and expect null once the scanner
  // has stopped listing it.
  [[nodiscard]] const GcpParameter* point(qint64 index) const {
    for (const auto& p : points->recordPoints()) {
      if (p.recordPoint.index == index) return &p;
    }
    return nullptr;
  }

  // One Apache serves the tests that use this fixture. They stay apart because each open() works
  // in a folder of its own.
  test::ApacheDav& dav = test::ApacheDav::shared();
  QString folder;
  // Members are destroyed in reverse order, so the controller, declared last, goes first at the
  // end of a test and the world it refers to outlives it. Keep this order.
  std::unique_ptr<ControlPointWorld> world;
  std::unique_ptr<RecordPointController> points;
};

// The file begins with its header alone, so the save has to append a line, not replace one. Four
// points are listed, yet just point 3 gets a line: points without coordinates are not written, and
// the header stays byte for byte.
TEST_F(RecordPointControllerTest, savingPointThreeAsA1WritesItsLineAndRenamesIt) {
  open(QByteArray("+proj=utm\tWGS 84 / UTM zone 50N\tENU\n"));
  // The list has to hold point 3 first, because savePoint refuses an index that the current list
  // does not have.
  ASSERT_EQ(points->recordPoints().size(), 4u);
  ASSERT_TRUE(test::await(points->savePoint(pointThreeAsA1())));
  EXPECT_EQ(world->lastQuery("/slam/set_record_point_name", "index"), "3");
  EXPECT_EQ(world->lastQuery("/slam/set_record_point_name", "name"), "A1");
  EXPECT_EQ(fileBytes(filePath()),
            QByteArray("+proj=utm\tWGS 84 / UTM zone 50N\tENU\n0003\t1.5\t2.0\t0.0\tnull\tA1\n"));
}

// One content of the file and what the load makes of it. No value in `file` means that the file
// does not exist, which differs from a file that cannot be understood; `saves` tells whether a
// later save may write.
struct LoadCase {
  std::string name;
  std::optional<QByteArray> file;
  QString coordinateType;
  QString projection;
  std::optional<double> pointZeroX;
  bool saves;
};

// An unknown type falls back to NEU while the projection and the coordinates are kept. A header
// that is too short or a coordinate that does not parse discards the whole file, projection
// included, and blocks saving, as a write would lose lines that were not understood. A missing
// file has nothing to lose, so it can be saved.
TEST_F(RecordPointControllerTest, theFileGivesTypeProjectionAndCoordinatesOrNothing) {
  const std::vector<LoadCase> cases{
      {"header only", QByteArray("+proj=utm\tUTM 50N\tENU\n"), "ENU", "UTM 50N", std::nullopt,
       true},
      {"crlf without a final line feed",
       QByteArray("+proj=longlat\tWGS 84\tBLH\r\n0000\t30.5\t114.25\t12.0\tnull\tP0"), "BLH",
       "WGS 84", 30.5, true},
      {"unknown type", QByteArray("p\tN\tABC\n0000\t1\t2\t3\tnull\tP0\n"), "NEU", "N", 1, true},
      {"a coordinate that is no number", QByteArray("p\tN\tENU\n0000\tx\t2\t3\tnull\tP0\n"), "NEU",
       "", std::nullopt, false},
      {"a header of two fields", QByteArray("p\tN\n"), "NEU", "", std::nullopt, false},
      {"no file", std::nullopt, "NEU", "", std::nullopt, true},
  };
  for (const LoadCase& row : cases) {
    open(row.file);
    EXPECT_EQ(RecordPointController::coordinateTypes().value(points->coordinateTypeIndex()),
              row.coordinateType)
        << row.name;
    EXPECT_EQ(points->projectionText(), row.projection) << row.name;
    // The points come from the scanner, so point 0 is listed even when the file gave nothing. The
    // check also guards the dereference on the next line.
    ASSERT_NE(point(0), nullptr) << row.name;
    EXPECT_EQ(point(0)->x, row.pointZeroX) << row.name;
    // Taken after the load and before the save, so a difference can come from the save alone.
    const QByteArray before = fileBytes(filePath());
    EXPECT_EQ(test::await(points->savePoint(pointThreeAsA1())), row.saves) << row.name;
    // The rows keep different headers and line endings, so just the new line is looked for. In the
    // row without a final line feed it must still come out whole, ending in its own line feed.
    if (row.saves) {
      EXPECT_TRUE(fileBytes(filePath()).contains("0003\t1.5\t2.0\t0.0\tnull\tA1\n")) << row.name;
    } else {
      EXPECT_EQ(fileBytes(filePath()), before) << row.name << ": an unread file is not replaced";
    }
  }
}

// The world is built by hand because open() would give the scanner a project path. Without a path
// the load still ends and the type stays ENU, whereas a project whose file is missing gives NEU.
TEST_F(RecordPointControllerTest, withoutAProjectPathTheFieldsKeepTheirStartAndNothingIsWritten) {
  folder = dav.makeTestFolder();
  world = std::make_unique<ControlPointWorld>(
      ControlPointWorld::Options{.model = emulator::ScannerModel::sorvik,
                                 .serial = QStringLiteral("SORVIK2204001"),
                                 .firmware = 30021,
                                 .address = QHostAddress(QStringLiteral("127.0.0.1")),
                                 .webDav = loopbackDav(dav.port())});
  // This has to be set before the job and the controller start, or the first load would already
  // have been given a path.
  world->scanner.state().projectPathAfter = 1000;
  world->addListedPoint("P0");
  world->startJob();
  points = std::make_unique<RecordPointController>(
      RecordPointControllerDeps{.device = *world->device,
                                .timers = world->timers,
                                .toasts = world->toastService,
                                .dialogs = world->dialogs,
                                .webDav = loopbackDav(dav.port()),
                                .refreshInterval = 2s});
  points->onInit();
  ASSERT_TRUE(waitUntil([&] { return points->hasLoaded(); }, test::longWait));
  refresh();
  EXPECT_EQ(points->coordinateSystemType(), CoordinateSystemType::ENU);
  EXPECT_EQ(points->projectionText(), "");
  ASSERT_EQ(points->recordPoints().size(), 1u) << "the points show without coordinates";
  EXPECT_FALSE(points->recordPoints().front().x.has_value());
}

// One way for the file service to fail. With `close` set, the peer sends the reply, here an empty
// one, and then drops the connection.
struct PeerCase {
  std::string name;
  QByteArray reply;
  bool close;
};

// Apache never answers a read with 500 nor drops it: a save then writes nothing at all.
TEST_F(RecordPointControllerTest, aFailedReadMakesEverySaveFailWithoutAnyPut) {
  const std::vector<PeerCase> cases{
      {"server error", test::ScriptedHttpServer::reply(500, "boom"), false},
      {"dropped connection", QByteArray(), true},
  };
  for (const PeerCase& row : cases) {
    test::ScriptedHttpServer peer;
    // A load that goes well takes two answers in the other tests, so four copies leave it no
    // chance to run out of failures and meet some other answer.
    for (int i = 0; i < 4; ++i)
      row.close ? peer.scriptThenClose(row.reply) : peer.script(row.reply);
    open(std::nullopt, QUrl(peer.url()).port());
    // Unreadable is a different state from missing: a 404 means that there is no file and a save
    // may create one, while a 500 or a dropped connection leaves open what the file holds, so both
    // kinds of save are refused.
    EXPECT_EQ(points->gcpHelper()->loadState(), GcpLoadState::unreadable) << row.name;
    ASSERT_NE(point(3), nullptr) << row.name;
    EXPECT_FALSE(point(3)->x.has_value()) << row.name << ": no coordinates";
    EXPECT_FALSE(test::await(points->savePoint(pointThreeAsA1()))) << row.name;
    EXPECT_FALSE(test::await(points->writeCoordInfo())) << row.name;
    // The peer has recorded the requests of the load as well as those of the saves, so this covers
    // everything sent since the peer started.
    for (const auto& request : peer.requests()) {
      EXPECT_NE(request.method, "PUT") << row.name;
    }
  }
}

// A save renames on the scanner first and writes the file after that. With the rename refused it
// stops before the file, so the name in the file and the name on the scanner cannot drift apart.
TEST_F(RecordPointControllerTest, aRefusedRenameLeavesTheFileAndTheEditPageAsTheyWere) {
  const QByteArray original("p\tN\tENU\n0003\t7.0\t8.0\t9.0\tnull\tP3\n");
  open(original);
  auto refused = emulator::ScriptedReply::withEnvelope(
      {{"status", 1}, {"message", "no"}, {"data", QJsonValue()}});
  // Sticky, so that a repeated rename would be refused too and could not succeed by a second try.
  refused.sticky = true;
  world->scanner.script().add("/slam/set_record_point_name", refused);
  ASSERT_NE(point(3), nullptr);
  SlamControlPointEditController editor(*point(3), *points);
  editor.onInit();
  editor.edit("A1");
  QSignalSpy saved(&editor, &SlamControlPointEditController::saved);
  editor.save();
  // The toast marks the end of the failed save. Only after it do a count of zero signals and an
  // unchanged file prove anything.
  ASSERT_TRUE(waitUntil([&] { return !world->toasts.shown.isEmpty(); }, test::longWait));
  EXPECT_EQ(world->toasts.shown, QStringList{"Operation failed!"});
  EXPECT_EQ(saved.count(), 0) << "the page stays";
  EXPECT_EQ(fileBytes(filePath()), original);
}

TEST_F(RecordPointControllerTest, theEditPageSavesTheNameWithTheFilesCoordinates) {
  open(QByteArray("p\tN\tENU\n0003\t7.25\t8.0\t9.0\tnull\tP3\n"));
  // QJsonArray hands out a copy of the element, so the changed object has to be put back with
  // replace() before the scanner reports the time.
  auto listed = world->scanner.state().recordPoints.at(3).toObject();
  listed.insert("time", 1718000000.5);
  world->scanner.state().recordPoints.replace(3, listed);
  // The editor is built from the controller's row, so the row must have taken the new time first.
  // Otherwise the save would write "null" again in the time column.
  refresh();
  ASSERT_NE(point(3), nullptr);
  SlamControlPointEditController editor(*point(3), *points);
  editor.onInit();
  EXPECT_EQ(editor.name(), "P3");
  editor.edit("P3_b");
  QSignalSpy saved(&editor, &SlamControlPointEditController::saved);
  editor.save();
  ASSERT_TRUE(waitUntil([&] { return saved.count() == 1; }, test::longWait));
  EXPECT_EQ(world->toasts.shown, QStringList{"Succeed!"});
  EXPECT_EQ(world->listedNames().value(3), "P3_b");
  // The scanner's list gives the point its time; the coordinates pass through unchanged.
  EXPECT_EQ(fileBytes(filePath()),
            QByteArray("p\tN\tENU\n0003\t7.25\t8.0\t9.0\t1718000000.5\tP3_b\n"));
}

// `before` is the name the field starts with, `typed` the whole new text of the field, and `kept`
// what it must hold afterwards.
struct TypedCase {
  std::string name;
  QString before;
  QString typed;
  QString kept;
};

// In the refused rows the kept text equals both the text before and the typed text less the
// refused character, so the table does not fix which of the two ways the field takes. The length
// limit is tested at its edge: 32 letters stay and a 33rd is refused.
TEST_F(RecordPointControllerTest, theEditFieldKeepsOnlyNameCharactersAndAtMost32) {
  const std::vector<TypedCase> cases{
      {"blank", "AB", "AB ", "AB"},
      {"slash", "AB", "A/B", "AB"},
      {"chinese", "AB", QStringLiteral("AB点"), "AB"},
      {"33rd character", QString(32, u'a'), QString(33, u'a'), QString(32, u'a')},
      {"rule characters", "", "a-1_Z", "a-1_Z"},
  };
  open(QByteArray("p\tN\tENU\n"));
  for (const TypedCase& row : cases) {
    // A copy is renamed, so the controller's own list keeps the scanner's names from one row to
    // the next.
    GcpParameter parameter = *point(0);
    parameter.recordPoint.name = row.before;
    SlamControlPointEditController editor(parameter, *points);
    editor.onInit();
    editor.edit(row.typed);
    EXPECT_EQ(editor.name(), row.kept) << row.name;
  }
}

// savePoint checks the index against the latest list before it does anything else. Point 3 is the
// last one, so removing it leaves the save without a target: no rename is sent and the file keeps
// its bytes.
TEST_F(RecordPointControllerTest, aPointTheRefreshDroppedIsNotSaved) {
  open(QByteArray("p\tN\tENU\n"));
  const QByteArray before = fileBytes(filePath());
  world->scanner.state().recordPoints.removeLast();
  refresh();
  EXPECT_EQ(point(3), nullptr);
  EXPECT_FALSE(test::await(points->savePoint(pointThreeAsA1())));
  EXPECT_EQ(fileBytes(filePath()), before);
  EXPECT_EQ(world->requestsTo("/slam/set_record_point_name"), 0);
}

// A tab in a name would add a column and a line break would split the row, so each such character
// is written as one space. The carriage return and the line feed count separately, hence the two
// spaces between b and c.
TEST_F(RecordPointControllerTest, tabsAndLineBreaksInScannerNamesNeverBreakTheFile) {
  open(QByteArray("p\tN\tENU\n"));
  auto listed = world->scanner.state().recordPoints.at(1).toObject();
  listed.insert("name", "a\tb\r\nc");
  world->scanner.state().recordPoints.replace(1, listed);
  refresh();
  ASSERT_NE(point(1), nullptr);
  GcpParameter parameter = *point(1);
  // One coordinate is enough to make a line; the missing y and z are filled in as 0.0.
  parameter.x = 1;
  ASSERT_TRUE(test::await(points->savePoint(parameter)));
  EXPECT_EQ(fileBytes(filePath()), QByteArray("p\tN\tENU\n0001\t1.0\t0.0\t0.0\tnull\ta b  c\n"));
}

// There is no file, so the definition and the projection are empty and the header becomes two
// empty columns followed by the type. Index 1 in the list of types is XYZ.
TEST_F(RecordPointControllerTest, theConfigurationWritesTheHeaderLine) {
  open(std::nullopt);
  points->setCoordinateTypeIndex(1);
  EXPECT_EQ(points->coordinateSystemType(), CoordinateSystemType::XYZ);
  QSignalSpy saved(points.get(), &RecordPointController::coordInfoSaved);
  points->saveCoordInfo();
  ASSERT_TRUE(waitUntil([&] { return saved.count() == 1; }, test::longWait));
  EXPECT_EQ(fileBytes(filePath()), QByteArray("\t\tXYZ\n"));
}

TEST_F(RecordPointControllerTest, eachRefreshReplacesEveryRowOfALongList) {
  open(QByteArray("p\tN\tENU\n"));
  // The table is opened once and kept over both refreshes, so the refreshes have to update this
  // same object.
  RecordPointList* table = points->openTable();
  world->scanner.state().recordPoints = QJsonArray();
  for (int i = 0; i < 500; ++i) world->addListedPoint(QStringLiteral("N%1").arg(i));
  refresh();
  ASSERT_EQ(table->rowCount(), 500);
  EXPECT_EQ(table->data(table->index(499), RecordPointList::NameRole).toString(), "N499");
  // The second list has the same length and indices as the first and differs in names and types.
  // The row count alone would not show a stale row, so the first, a middle and the last row are
  // read.
  QJsonArray renamed;
  for (int i = 0; i < 500; ++i) {
    renamed.append(QJsonObject{{"index", i}, {"type", 3}, {"name", QStringLiteral("M%1").arg(i)}});
  }
  world->scanner.state().recordPoints = renamed;
  refresh();
  ASSERT_EQ(table->rowCount(), 500);
  for (int row : {0, 250, 499}) {
    EXPECT_EQ(table->data(table->index(row), RecordPointList::NameRole).toString(),
              QStringLiteral("M%1").arg(row));
    EXPECT_EQ(table->data(table->index(row), RecordPointList::TypeRole).toString(), "feature");
  }
}

// The table's remove() just opens the dialog; the request goes out once the dialog is confirmed.
// The shown result follows the scanner's answer.
TEST_F(RecordPointControllerTest, aRemovalIsAskedForAndItsAnswerShown) {
  open(QByteArray("p\tN\tENU\n"));
  // The work status reaches the controller with a refresh, and the table can be edited only after
  // that.
  world->scanner.state().workStatus = 1;
  refresh();
  ASSERT_TRUE(points->isWorking());
  RecordPointList* table = points->openTable();
  ASSERT_TRUE(table->editable());
  table->remove(2);
  ASSERT_NE(world->layer.dialog(), nullptr);
  EXPECT_EQ(world->layer.current.type, DialogType::stopWorkCheck);
  EXPECT_EQ(world->layer.dialog()->title(), "Delete GCP");
  EXPECT_EQ(world->layer.dialog()->content(), "Are you sure to delete?");
  world->layer.dialog()->confirm();
  ASSERT_TRUE(waitUntil([&] { return !world->toasts.shown.isEmpty(); }));
  EXPECT_EQ(world->toasts.shown, QStringList{"Succeed!"});
  EXPECT_EQ(world->lastQuery("/slam/remove_record_point", "index"), "2");
  EXPECT_EQ(world->listedNames(), (QStringList{"P0", "P1", "P3"}));

  // Cleared so that the next comparison sees the toast of the second removal alone.
  world->toasts.shown.clear();
  // Index 17 is not listed, so the emulator answers with status 0. The handler is called directly
  // and so skips the dialog.
  test::await(points->handleRemoveRecordPoint(17));
  EXPECT_EQ(world->toasts.shown, QStringList{"Operation failed!"}) << "status 0 is a failure";
}

// A newer load that has not read the file yet holds nothing to write back: a save meanwhile is
// refused before it renames or writes anything, and one after it has read the file goes through.
TEST_F(RecordPointControllerTest, aSaveWhileANewerLoadReadsTheFileIsRefused) {
  test::ScriptedHttpServer peer;
  peer.script(test::ScriptedHttpServer::reply(200));
  peer.script(test::ScriptedHttpServer::reply(404));
  open(std::nullopt, QUrl(peer.url()).port());
  // Holds back the answer to the next request, which is the first one of the newer load started
  // below.
  peer.scriptHeld();
  QCoro::Task<> newerLoad = points->loadGcpData();
  ASSERT_TRUE(waitUntil([&] { return peer.heldCount() == 1; }));
  EXPECT_FALSE(points->hasLoaded());
  // The first load ended with the file missing, which alone would allow a save. The refusal
  // therefore comes from the newer load that is still running.
  EXPECT_FALSE(test::await(points->savePoint(pointThreeAsA1())));
  EXPECT_FALSE(test::await(points->writeCoordInfo()));
  EXPECT_EQ(world->requestsTo("/slam/set_record_point_name"), 0);

  // Queued before the held answer is released, because the load sends its next request as soon as
  // that answer arrives.
  peer.script(test::ScriptedHttpServer::reply(404));
  peer.answerHeld(test::ScriptedHttpServer::reply(200));
  ASSERT_TRUE(waitUntil([&] { return newerLoad.isReady(); }, test::longWait));
  EXPECT_TRUE(points->hasLoaded());
  // Checked before the last save, since that one is meant to end in a PUT.
  for (const auto& request : peer.requests()) EXPECT_NE(request.method, "PUT");
  for (int status : {200, 201, 201, 201}) peer.script(test::ScriptedHttpServer::reply(status));
  EXPECT_TRUE(test::await(points->savePoint(pointThreeAsA1())));
  EXPECT_EQ(peer.requests().back().method, "PUT");
}

// What a request of the point pages waits for while it is held out.
enum class HeldAt { fileService, scanner };
// What happens while the request is held: either the controller is destroyed, or a second load
// starts and replaces the helper that the request is using.
enum class HeldEnding { controllerGone, newerLoad };

// One request, where it is held and how its wait is ended. `scannerPath` is read only for rows
// held by the scanner and stays empty for the others.
struct HeldRequestCase {
  const char* name;
  HeldAt at;
  QString scannerPath;  // the held scanner request's path
  // Starts the request; its value is whether it went through.
  std::function<QCoro::Task<bool>(RecordPointController&)> start;
  HeldEnding ending;
};

// GoogleTest finds this by argument lookup and prints the row's name; without it a failure would
// show the struct as raw bytes.
void PrintTo(const HeldRequestCase& row, std::ostream* out) {
  *out << row.name;
}

// A load has no result of its own, so this gives false, the same value that a cancelled save
// gives. The reference is dead once the controller is gone, so nothing after the co_await may use
// it.
QCoro::Task<bool> heldLoadAgain(RecordPointController& points) {
  co_await points.loadGcpData();
  co_return false;
}
QCoro::Task<bool> heldSaveUnrenamed(RecordPointController& points) {
  // The scanner's own name: only the file service is asked.
  GcpParameter unrenamed = pointThreeAsA1();
  unrenamed.recordPoint.name = "P3";
  unrenamed.z = 3;
  co_return co_await points.savePoint(std::move(unrenamed));
}
// The new name differs from the listed one, so the scanner's rename comes first and is what gets
// held, before the file service is asked to write.
QCoro::Task<bool> heldSaveRenamed(RecordPointController& points) {
  GcpParameter renamed = pointThreeAsA1();
  co_return co_await points.savePoint(std::move(renamed));
}
QCoro::Task<bool> heldWriteHeader(RecordPointController& points) {
  co_return co_await points.writeCoordInfo();
}
// Calls the handler directly, so no dialog stands between the start and the held request. It gives
// no result, hence false.
QCoro::Task<bool> heldRemovePoint(RecordPointController& points) {
  co_await points.handleRemoveRecordPoint(2);
  co_return false;
}
QCoro::Task<bool> heldReadList(RecordPointController& points) {
  co_await points.getRecordPointList();
  co_return false;
}

class RecordPointHeldRequestTest : public RecordPointControllerTest,
                                   public ::testing::WithParamInterface<HeldRequestCase> {};

// The controller goes, or a newer load replaces the file's helper, while a request is held out:
// its wait ends at once, as cancelled (with its controller: as its owner gone), with nothing
// shown and nothing written. A request held by the file service then goes on through the helper
// it started with, which outlives its controller until the request ends; one held by the
// scanner is answered late and touches nothing.
TEST_P(RecordPointHeldRequestTest, theWaitEndsAsCancelledAndTheRequestEndsOnItsOwn) {
  const HeldRequestCase& row = GetParam();
  test::ScriptedHttpServer peer;
  // The first load: the server is there, the project has no file yet.
  peer.script(test::ScriptedHttpServer::reply(200));
  peer.script(test::ScriptedHttpServer::reply(404));
  open(std::nullopt, QUrl(peer.url()).port());
  // Missing is the state that allows writing. If the load had ended as unreadable, the saves would
  // be refused at once and no request would be there to hold.
  ASSERT_EQ(points->gcpHelper()->loadState(), GcpLoadState::missing);
  ASSERT_NE(point(3), nullptr);
  // Requests up to here belong to the first load; the check at the end starts from this count.
  const std::size_t before = peer.requests().size();
  // open() has already asked for the list of points, so the wait below looks for a rise above this
  // count and not for a first request.
  const int scannerBefore = row.at == HeldAt::scanner ? world->requestsTo(row.scannerPath) : 0;
  if (row.at == HeldAt::fileService) {
    peer.scriptHeld();
  } else {
    auto held = emulator::ScriptedReply::doing(emulator::ScriptedReply::Action::held);
    held.sticky = true;
    world->scanner.script().add(row.scannerPath, held);
  }
  QCoro::Task<bool> request = row.start(*points);
  ASSERT_TRUE(waitUntil([&] {
    return row.at == HeldAt::fileService ? peer.heldCount() == 1
                                         : world->requestsTo(row.scannerPath) > scannerBefore;
  }));
  // The request must still be waiting here, or the ending below would prove nothing about
  // cancelling.
  ASSERT_FALSE(request.isReady());

  std::optional<QCoro::Task<>> newerLoad;
  if (row.ending == HeldEnding::controllerGone) {
    points.reset();
  } else {
    // The held request has already taken its place at the peer, so these two replies go to the
    // newer load.
    peer.script(test::ScriptedHttpServer::reply(200));
    peer.script(test::ScriptedHttpServer::reply(404));
    newerLoad.emplace(points->loadGcpData());
  }
  // The held answer has not been released yet, so the wait can end only through the cancelling.
  ASSERT_TRUE(waitUntil([&] { return request.isReady(); })) << "the wait never ended";
  if (row.ending == HeldEnding::controllerGone) {
    // The two endings differ for the caller: a vanished controller throws OwnerGone, while a newer
    // load gives the ordinary result false.
    EXPECT_THROW(test::await(std::move(request)), OwnerGone);
  } else {
    EXPECT_FALSE(test::await(std::move(request)));
  }
  EXPECT_TRUE(world->toasts.shown.isEmpty()) << world->toasts.shown.join(", ").toStdString();
  if (newerLoad) {
    ASSERT_TRUE(waitUntil([&] { return newerLoad->isReady(); }, test::longWait));
    EXPECT_TRUE(points->hasLoaded());
    EXPECT_EQ(points->gcpHelper()->loadState(), GcpLoadState::missing);
  }
  if (row.at == HeldAt::fileService) {
    // Counted once the newer load, if there is one, has finished, so a rise after the release
    // belongs to the held request.
    const std::size_t held = peer.requests().size();
    peer.answerHeld(test::ScriptedHttpServer::reply(200));
    // The next step of the held request reaches the server: its helper is still there.
    EXPECT_TRUE(waitUntil([&] { return peer.requests().size() > held; }, test::longWait));
  } else {
    test::TakenAnswers taken(world->context.http);
    ASSERT_TRUE(taken.watching());
    // The number is read before the release, as the held answers are the ones to wait for
    // afterwards.
    const auto late = static_cast<int>(world->scanner.script().heldCount());
    world->scanner.script().releaseHeld();
    // Waits until the late answers were taken; a look at the toasts before that could pass simply
    // by being too early.
    EXPECT_TRUE(taken.waitFor(late));
    EXPECT_TRUE(world->toasts.shown.isEmpty()) << world->toasts.shown.join(", ").toStdString();
  }
  for (std::size_t i = before; i < peer.requests().size(); ++i) {
    EXPECT_NE(peer.requests()[i].method, "PUT") << "nothing reached the file";
  }
}

// The last argument turns each row's name into the test's name, so the names must be unique and
// keep to letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rows, RecordPointHeldRequestTest,
    ::testing::Values(
        HeldRequestCase{"fileLoadControllerGone",
                        HeldAt::fileService,
                        {},
                        heldLoadAgain,
                        HeldEnding::controllerGone},
        HeldRequestCase{
            "fileLoadNewerLoad", HeldAt::fileService, {}, heldLoadAgain, HeldEnding::newerLoad},
        HeldRequestCase{"pointWriteControllerGone",
                        HeldAt::fileService,
                        {},
                        heldSaveUnrenamed,
                        HeldEnding::controllerGone},
        HeldRequestCase{"pointWriteNewerLoad",
                        HeldAt::fileService,
                        {},
                        heldSaveUnrenamed,
                        HeldEnding::newerLoad},
        HeldRequestCase{"headerWriteControllerGone",
                        HeldAt::fileService,
                        {},
                        heldWriteHeader,
                        HeldEnding::controllerGone},
        HeldRequestCase{"headerWriteNewerLoad",
                        HeldAt::fileService,
                        {},
                        heldWriteHeader,
                        HeldEnding::newerLoad},
        HeldRequestCase{"renameControllerGone", HeldAt::scanner, "/slam/set_record_point_name",
                        heldSaveRenamed, HeldEnding::controllerGone},
        HeldRequestCase{"renameNewerLoad", HeldAt::scanner, "/slam/set_record_point_name",
                        heldSaveRenamed, HeldEnding::newerLoad},
        HeldRequestCase{"removalControllerGone", HeldAt::scanner, "/slam/remove_record_point",
                        heldRemovePoint, HeldEnding::controllerGone},
        HeldRequestCase{"listReadControllerGone", HeldAt::scanner, "/slam/get_record_point_list",
                        heldReadList, HeldEnding::controllerGone}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veyrun
