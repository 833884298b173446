/*
 * Exercises the project exporter from its first report to the finished zip archive, without the
 * page around it. A run connects to the helper's reports, awaits the export and returns what
 * arrived, and the last report then carries the archive's path or the error text. Archives are
 * judged from outside, by a Python script that receives the expected entries and rows as JSON, and
 * by unzip for exact bytes. One fixture starts from bare projects, the other from a project stored
 * through the real repository with photos and a system file. Failure tests also look through the
 * export and temporary folders for leftovers.
 */
#include "kavo/ui/file/ProjectExportHelper.h"

#include <utime.h>

#include <cstdio>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "kavo/data/ProjectRepository.h"
#include "support/MemorySecureStore.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace kavo {
namespace {

using veyrun::test::await;

constexpr std::chrono::milliseconds noPause{0};

// Pairs a report with the helper's state at the moment of delivery; asked after the run,
// isExporting() could no longer tell what a handler saw.
struct Report {
  ExportInfo info;
  bool exporting = false;  // isExporting() when it arrived
};

// Creates the parent folders first, so callers can name nested paths freely. A failed assertion
// leaves this function alone; the calling test goes on with the failure recorded.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Sets the access time and the modification time to the same whole second.
void setModified(const QString& path, qint64 secondsSinceEpoch) {
  const utimbuf times{secondsSinceEpoch, secondsSinceEpoch};
  ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// Lists folders and hidden files too, as sorted relative paths. An expected empty list therefore
// also rules out an empty working folder left behind.
QStringList filesBelow(const QString& folder) {
  QStringList found;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) found.append(QDir(folder).relativeFilePath(it.next()));
  found.sort();
  return found;
}

CoordPoint point(const QString& id, const QString& name, std::optional<BlhCoord> blh,
                 std::optional<EnuCoord> enu) {
  CoordPoint p;
  p.id = id;
  p.name = name;
  p.type = QStringLiteral("input");
  // No base form: the repository stores the forms as given, without the transformation.
  p.blh = blh;
  p.enu = enu;
  // This is 2024-03-15T06:05:09.123Z; the milliseconds are there so that a loss of precision would
  // show.
  p.createdAt = QDateTime::fromMSecsSinceEpoch(1710482709123, Qt::UTC);
  p.updatedAt = p.createdAt;
  return p;
}

RtkProject bare(const QString& id, const QString& name) {
  RtkProject project;
  project.projectId = id;
  project.name = name;
  return project;
}

// Seventeen significant digits are enough to bring a double back exactly: 0.1 + 0.2 gives
// 0.30000000000000004, where fewer digits would hide the difference.
QString number(double value) {
  return QString::number(value, 'g', 17);
}

// Builds the cells the checker should find for one point. A form the point lacks still takes its
// three cells, as nulls, so later columns keep their place: p7 in the full format gives its id and
// name, three nulls, then 12.5, 3 and 0.25.
QJsonArray expectedRow(const CoordPoint& p, ExportFormat format) {
  QJsonArray row{p.id, p.name};
  const auto add = [&](bool present, std::initializer_list<double> values) {
    for (double v : values) row.append(present ? QJsonValue(number(v)) : QJsonValue());
  };
  if (format != ExportFormat::enu) {
    const BlhCoord blh = p.blh.value_or(BlhCoord{});
    // Longitude goes before latitude, in the order of the header, although BlhCoord itself is
    // filled with the latitude first.
    add(p.blh.has_value(), {blh.l, blh.b, blh.h});
  }
  if (format != ExportFormat::blh) {
    const EnuCoord enu = p.enu.value_or(EnuCoord{});
    add(p.enu.has_value(), {enu.e, enu.n, enu.u});
  }
  return row;
}

// The columns must stay in step with expectedRow: two for the point, then three for each form the
// format includes, which makes eight for all and five for the others.
QJsonArray header(ExportFormat format) {
  switch (format) {
    case ExportFormat::all:
      return {"id", "name", "longitude", "latitude", "altitude", "E", "N", "H"};
    case ExportFormat::enu:
      return {"id", "name", "E", "N", "H"};
    case ExportFormat::blh:
      return {"id", "name", "longitude", "latitude", "altitude"};
  }
  // Reached just for a value outside the enumeration.
  return {};
}

class ProjectExportHelperTest : public ::testing::Test {
 protected:
  // Takes the folders from the app as usual and removes the pauses, so that tests do not wait for
  // them. Tests about the timing put their own values in.
  ProjectExportSettings settings() const {
    auto s = ProjectExportSettings::fromAppFolders();
    s.timings = {
        .afterStart = std::chrono::microseconds(0), .afterCreate = noPause, .beforeError = noPause};
    return s;
  }
  QString exportDir() const { return folders.get().documents + QStringLiteral("/Export/Project"); }

  // Connects before starting, so the start report is caught as well. The call returns once the
  // export's task has finished, with the reports in order of arrival.
  std::vector<Report> run(ProjectExportHelper& helper, ExportFormat format) {
    std::vector<Report> reports;
    QObject::connect(&helper, &ProjectExportHelper::info, [&](const ExportInfo& info) {
      reports.push_back({info, helper.isExporting()});
    });
    await(helper.start(format));
    return reports;
  }
  // The helper lives for this one run, which suits tests that need nothing from it but its
  // reports.
  std::vector<Report> run(const RtkProject& project, ExportFormat format) {
    ProjectExportHelper helper(project, settings());
    return run(helper, format);
  }

  // The independent check of the archive; returns its output.
  QString check(const QString& archive, const QJsonArray& entries, const RtkProject& project,
                ExportFormat format) {
    QJsonArray rows;
    // One row per point in project order, so the checker can hold the table's order against the
    // project's.
    for (const CoordPoint& p : project.points) rows.append(expectedRow(p, format));
    // The whole expectation travels in a JSON file whose path is the script's single argument,
    // which avoids quoting odd names on a command line.
    const QJsonObject expect{
        {"archive", archive},
        {"entries", entries},
        {"header", header(format)},
        {"rows", rows},
        {"info", QJsonObject{{"id", project.projectId},
                             {"name", project.name},
                             {"workerName", project.worker ? project.worker->name : QString()},
                             {"description", project.description}}}};
    const QString path = folders.path(QStringLiteral("expect.json"));
    writeBytes(path, QJsonDocument(expect).toJson());
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QString::fromUtf8(VEYRUN_CHECK_PROJECT_ARCHIVE), path});
    // The limit is scaled for slow machines. A timeout is recorded as a failure, and the output is
    // still read afterwards.
    EXPECT_TRUE(python.waitForFinished(veyrun_test::scaledMs(60000)));
    const QString out =
        QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
    // The script's verdict is its exit code; both output streams are joined so that its
    // explanation lands in the failure message.
    EXPECT_EQ(python.exitCode(), 0) << out.toStdString();
    return out;
  }

  // The source is the file on disk the entry was copied from. It is null for entries the exporter
  // writes itself, such as the table.
  static QJsonObject entry(const QString& name, const QString& source = {}) {
    return {{"name", name}, {"source", source.isEmpty() ? QJsonValue() : QJsonValue(source)}};
  }

  veyrun::test::TempFolders folders;
  std::map<QString, QString> secrets;
  veyrun::test::MemorySecureStore secureStore{secrets};
};

// A stored project made through the real repository and builder: a worker, the system's
// ".cs" file, three points with their forms and two photos on the first.
class StoredProjectExportTest : public ProjectExportHelperTest {
 protected:
  void SetUp() override {
    repository = std::make_unique<ProjectRepository>(secureStore);
    auto& builder = repository->projectBuilder().newProject();
    // The texts carry a comma, quotes, letters outside ASCII, a tab and a backslash, so that the
    // JSON escaping is put to work.
    builder.setName(QStringLiteral("Nord, \"A\" Fläche"))
        .setWorkerName(QStringLiteral("Jörg"))
        .setNote(QStringLiteral("tab\there \\ back"));
    auto made = builder.create(CoordinateSystemConfig::defaultConfig());
    ASSERT_TRUE(made) << made.error().detail.toStdString();
    ASSERT_TRUE(repository->applyProject(*made));
    // Each point covers a case of its own: p1 has both forms, p7 lacks the geographic one and has
    // a comma in its name, p9 lacks the plane one and has quotes and a line break. The numbers of
    // p9 are very small, very large and not exactly representable in short form.
    const std::vector<CoordPoint> points{
        point(QStringLiteral("p1"), QStringLiteral("P01"), BlhCoord{30.52417863, 120.0, -3.25},
              EnuCoord{500000.0, 3380000.125, 12.0}),
        point(QStringLiteral("p7"), QStringLiteral("corner, west"), std::nullopt,
              EnuCoord{12.5, 3.0, 0.25}),
        point(QStringLiteral("p9"), QStringLiteral("Ost \"2\"\r\nTor"),
              BlhCoord{1e-7, 1.5e21, 0.1 + 0.2}, std::nullopt)};
    for (const CoordPoint& p : points) {
      auto added = await(repository->addPoint(p));
      ASSERT_TRUE(added) << added.error().detail.toStdString();
    }
    for (int i = 0; i < 2; ++i) {
      const QString source = folders.path(QStringLiteral("camera/shot%1.jpg").arg(i));
      // The two photos differ in fill byte and in length, 3007 and 3008 bytes, so swapped contents
      // would be noticed.
      writeBytes(source, QByteArray("\xff\xd8photo") + QByteArray(3000 + i, char('a' + i)));
      const auto time = QDateTime::fromMSecsSinceEpoch(1710511509000 + i * 1000);
      ASSERT_TRUE(repository->addCoordinatesImage(points[0], source, time));
    }
    // Fetched from the store again, because the image paths and points were added after the
    // builder returned its project.
    auto found = repository->findProjectById(made->projectId);
    ASSERT_TRUE(found && *found);
    project = **found;
    ASSERT_EQ(project.points.size(), 3u);
    ASSERT_EQ(project.points[0].imagePaths.size(), 2);
    // Times and modes of their own, so an entry that took the copy's would show.
    QFile::setPermissions(project.points[0].imagePaths[0],
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // The times are distinct and lie in the past, so none can be mistaken for another or for the
    // time of the test run.
    setModified(project.points[0].imagePaths[0], 1672567200);
    setModified(project.points[0].imagePaths[1], 1680000000);
    setModified(project.coordinateSystem->path, 1690000001);
  }

  std::unique_ptr<ProjectRepository> repository;
  RtkProject project;
};

TEST_F(StoredProjectExportTest, writesTheWholeProjectInTheArchiveAndReportsEachItemInOrder) {
  // The clock is read on both sides of the run to bound the time in the archive's name.
  const QDateTime before = QDateTime::currentDateTime();
  const auto reports = run(project, ExportFormat::all);
  const QDateTime after = QDateTime::currentDateTime();

  ASSERT_FALSE(reports.empty());
  ASSERT_EQ(reports.back().info.state, ExportState::end)
      << reports.back().info.data.value_or("").toStdString();
  const QString archive = *reports.back().info.data;
  const QString photo0 = QFileInfo(project.points[0].imagePaths[0]).fileName();
  const QString photo1 = QFileInfo(project.points[0].imagePaths[1]).fileName();
  // A point is reported by its name and a photo by its file name. The start report has no data,
  // and the end report carries the archive's path.
  const std::vector<ExportInfo> expected{
      {ExportState::start, std::nullopt},       {ExportState::exporting, "project_info.json"},
      {ExportState::exporting, "config"},       {ExportState::exporting, "P01"},
      {ExportState::exporting, "corner, west"}, {ExportState::exporting, "Ost \"2\"\r\nTor"},
      {ExportState::exporting, "images"},       {ExportState::exporting, photo0},
      {ExportState::exporting, photo1},         {ExportState::end, archive}};
  ASSERT_EQ(reports.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(reports[i].info, expected[i]) << i;
    // The flag must be true during the item reports and already false when the end report is
    // delivered.
    EXPECT_EQ(reports[i].exporting, expected[i].state == ExportState::exporting) << i;
  }

  // The full path in the export folder, named by the local time of the start.
  EXPECT_TRUE(QFileInfo(archive).isAbsolute());
  EXPECT_EQ(QFileInfo(archive).path(), exportDir());
  const auto name = QRegularExpression(R"(^KAVO_(\d\d-\d\d-\d\d_\d\d-\d\d-\d\d)\.zip$)")
                        .match(QFileInfo(archive).fileName());
  ASSERT_TRUE(name.hasMatch()) << archive.toStdString();
  // The name has a two-digit year, so the century is put in front before parsing.
  const QDateTime stamp = QDateTime::fromString("20" + name.captured(1), "yyyy-MM-dd_HH-mm-ss");
  // The name stops at seconds, so the milliseconds are taken off the lower bound: an export begun
  // at 10:00:05.700 is named 10-00-05, which would otherwise seem to lie before its own start.
  EXPECT_GE(stamp, before.addMSecs(-before.time().msec()));
  EXPECT_LE(stamp, after);
  // Nothing else left: no partial archive, no working folder.
  EXPECT_EQ(filesBelow(exportDir()), QStringList{QFileInfo(archive).fileName()});
  EXPECT_EQ(filesBelow(folders.get().temporary), QStringList());

  const QString out =
      check(archive,
            {entry("project_info.json"), entry("config", project.coordinateSystem->path),
             entry("coordinate.csv"),
             entry("coordinate/p1/images/" + photo0, project.points[0].imagePaths[0]),
             entry("coordinate/p1/images/" + photo1, project.points[0].imagePaths[1])},
            project, ExportFormat::all);
  // The entries must also stand in this order inside the archive, with the photos last.
  EXPECT_TRUE(out.startsWith("project_info.json\nconfig\ncoordinate.csv\ncoordinate/p1/images/"))
      << out.toStdString();
}

TEST_F(StoredProjectExportTest, writesTheTextsAndNumbersAsTheyStand) {
  const auto reports = run(project, ExportFormat::all);
  ASSERT_EQ(reports.back().info.state, ExportState::end);
  QProcess unzip;
  // With -p unzip writes the bare contents one after the other, without names, so the result can
  // be compared byte for byte.
  unzip.start("unzip", {"-p", *reports.back().info.data, "coordinate.csv", "project_info.json"});
  ASSERT_TRUE(unzip.waitForFinished(veyrun_test::scaledMs(30000)));
  const QByteArray bytes = unzip.readAllStandardOutput();
  // Whole numbers keep a ".0", a missing form leaves three empty cells, and rows end in CRLF. A
  // cell with a comma, quote or line break is quoted with its inner quotes doubled, so the name of
  // p9 spans two lines.
  const QByteArray table =
      "id,name,longitude,latitude,altitude,E,N,H\r\n"
      "p1,P01,120.0,30.52417863,-3.25,500000.0,3380000.125,12.0\r\n"
      "p7,\"corner, west\",,,,12.5,3.0,0.25\r\n"
      "p9,\"Ost \"\"2\"\"\r\nTor\",1.5e+21,1e-7,0.30000000000000004,,,\r\n";
  const QByteArray info = "{\"id\":\"" + project.projectId.toUtf8() +
                          "\",\"name\":\"Nord, \\\"A\\\" Fläche\",\"workerName\":\"Jörg\","
                          "\"description\":\"tab\\there \\\\ back\",\"createdDate\":\"" +
                          project.createdAt.toUTC().toString(Qt::ISODateWithMs).toUtf8() + "\"}";
  // unzip prints in the archive's order.
  EXPECT_EQ(bytes.toStdString(), (info + table).toStdString());
  // Makes sure the expected text itself is in UTC; a local time there would have no Z.
  EXPECT_TRUE(info.endsWith("Z\"}"));
}

TEST_F(StoredProjectExportTest, eachFormatHasItsColumns) {
  for (const ExportFormat format : {ExportFormat::enu, ExportFormat::blh}) {
    const auto reports = run(project, format);
    ASSERT_EQ(reports.back().info.state, ExportState::end);
    const QString photo0 = QFileInfo(project.points[0].imagePaths[0]).fileName();
    const QString photo1 = QFileInfo(project.points[0].imagePaths[1]).fileName();
    check(*reports.back().info.data,
          {entry("project_info.json"), entry("config", project.coordinateSystem->path),
           entry("coordinate.csv"),
           entry("coordinate/p1/images/" + photo0, project.points[0].imagePaths[0]),
           entry("coordinate/p1/images/" + photo1, project.points[0].imagePaths[1])},
          project, format);
    // Both runs can fall within the same second and would then ask for the same archive name, so
    // the first archive is removed.
    QFile::remove(*reports.back().info.data);
  }
}

TEST_F(StoredProjectExportTest, removedPhotosAndSystemFileAreSkippedWithoutAReport) {
  // The files go, but the project in memory still lists their paths, so the exporter meets them as
  // missing.
  for (const QString& photo : project.points[0].imagePaths) ASSERT_TRUE(QFile::remove(photo));
  ASSERT_TRUE(QFile::remove(project.coordinateSystem->path));
  const auto reports = run(project, ExportFormat::all);
  ASSERT_EQ(reports.back().info.state, ExportState::end);
  QStringList items;
  for (const Report& r : reports) items.append(r.info.data.value_or("-"));
  // The dash stands for the start report's absent data. Neither "config" nor a photo name appears,
  // while the "images" step is still reported.
  EXPECT_EQ(items.join('|'), "-|project_info.json|P01|corner, west|Ost \"2\"\r\nTor|images|" +
                                 *reports.back().info.data);
  check(*reports.back().info.data, {entry("project_info.json"), entry("coordinate.csv")}, project,
        ExportFormat::all);
}

TEST_F(StoredProjectExportTest, aPointListThatChangesDuringTheExportEndsItWithAnErrorAndNoArchive) {
  ProjectExportHelper helper(project, settings());
  // The store's count moves while the export is under way, as when another screen adds one.
  QObject::connect(&helper, &ProjectExportHelper::info, [&](const ExportInfo& info) {
    // The project was handed over with three points, so a count of four is a change. Sent at the
    // start report, it arrives before any item has been reported.
    if (info.state == ExportState::start) helper.notePointCount(4);
  });
  const auto reports = run(helper, ExportFormat::all);
  // The export must end in an error although the three points it holds were never altered.
  ASSERT_EQ(reports.back().info.state, ExportState::error);
  EXPECT_EQ(reports.back().info.data, QStringLiteral("The point list changed during the export"));
  EXPECT_FALSE(reports.back().exporting);
  EXPECT_EQ(filesBelow(exportDir()), QStringList());
  EXPECT_EQ(filesBelow(folders.get().temporary), QStringList());
}

TEST_F(ProjectExportHelperTest, aProjectWithoutPointsOrSystemHasTheHeaderAlone) {
  RtkProject empty = bare("e1", "empty");
  empty.createdAt = QDateTime::fromMSecsSinceEpoch(1710482709123, Qt::UTC);
  const auto reports = run(empty, ExportFormat::all);
  // The four are start, project_info.json, images and end; without a system there is no config
  // report, and without points no names.
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[2].info.data, "images");
  ASSERT_EQ(reports.back().info.state, ExportState::end);
  check(*reports.back().info.data, {entry("project_info.json"), entry("coordinate.csv")}, empty,
        ExportFormat::all);
  QProcess unzip;
  unzip.start("unzip", {"-p", *reports.back().info.data, "coordinate.csv", "project_info.json"});
  ASSERT_TRUE(unzip.waitForFinished(veyrun_test::scaledMs(30000)));
  // Missing texts are written as empty strings rather than left out, and the table consists of its
  // header line.
  EXPECT_EQ(unzip.readAllStandardOutput().toStdString(),
            "{\"id\":\"e1\",\"name\":\"empty\",\"workerName\":\"\",\"description\":\"\","
            "\"createdDate\":\"2024-03-15T06:05:09.123Z\"}"
            "id,name,longitude,latitude,altitude,E,N,H\r\n");
}

TEST_F(ProjectExportHelperTest, namesFromDataCannotLeaveTheArchiveRoot) {
  RtkProject odd = bare("../../escape", "odd");
  // These ids try parent folders, an absolute path, a backslash, an empty name, a control
  // character and the two dot names.
  const QStringList ids{"../x", "/abs", "a\\b", "", "ctl\x01", "..", "."};
  for (int i = 0; i < ids.size(); ++i) {
    CoordPoint p = point(ids[i], "n" + QString::number(i), std::nullopt, EnuCoord{1, 2, 3});
    // The backslash belongs to the file name here, not to the path. Taking the remainder of i by
    // two repeats names among the points, so the photos have to be told apart by number.
    const QString photo = folders.path("photos/%1/a\\b%2.jpg").arg(i).arg(i % 2);
    writeBytes(photo, QByteArray::number(i));
    p.imagePaths = {photo};
    odd.points.push_back(p);
  }
  const auto reports = run(odd, ExportFormat::enu);
  ASSERT_EQ(reports.back().info.state, ExportState::end)
      << reports.back().info.data.value_or("").toStdString();
  QJsonArray entries{entry("project_info.json"), entry("coordinate.csv")};
  // Every id and file name here reduces to "_"; later ones get a number before the file name.
  for (int i = 0; i < ids.size(); ++i) {
    // The first photo gets the plain name; with i = 1 the next becomes 2__, and the seventh 7__.
    entries.append(entry(
        i == 0 ? QString("coordinate/_/images/_") : QString("coordinate/_/images/%1__").arg(i + 1),
        odd.points[i].imagePaths[0]));
  }
  // Only the paths are reduced: the rows still expect the ids as given, and each entry must hold
  // its own point's photo.
  check(*reports.back().info.data, entries, odd, ExportFormat::enu);
  // Extracted, nothing lands outside the target folder.
  const QString target = folders.path("extracted/inner");
  QDir().mkpath(target);
  QProcess unzip;
  unzip.start("unzip", {"-o", "-q", *reports.back().info.data, "-d", target});
  ASSERT_TRUE(unzip.waitForFinished(veyrun_test::scaledMs(30000)));
  const QStringList extracted = filesBelow(folders.path("extracted"));
  // The filter keeps paths under "inner"; equality with the full list means that it had nothing to
  // drop.
  EXPECT_EQ(extracted.filter(QRegularExpression("^inner(/|$)")), extracted);
  EXPECT_TRUE(extracted.contains("inner/coordinate/_/images/7__"))
      << extracted.join(' ').toStdString();
}

TEST_F(ProjectExportHelperTest, aFileWhereTheExportFolderBelongsIsAnErrorWithItsText) {
  // A plain file named Export makes it impossible to create the Project folder below it, whatever
  // rights the test runs with.
  writeBytes(folders.get().documents + "/Export", "in the way");
  RtkProject project = bare("x1", "x");
  const auto reports = run(project, ExportFormat::all);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].info.state, ExportState::start);
  EXPECT_EQ(reports[1].info.state, ExportState::error);
  EXPECT_EQ(reports[1].info.data, "Cannot create the folder " + exportDir());
  // The obstructing file must still be there, with nothing added next to it.
  EXPECT_EQ(filesBelow(folders.get().documents), QStringList{"Export"});
  EXPECT_EQ(filesBelow(folders.get().temporary), QStringList());
}

TEST_F(ProjectExportHelperTest, anArchiveThatCannotTakeItsNameIsAnErrorNotAnEnd) {
  // Folders under every name the next seconds can give, so the final rename fails after the
  // archive was written and closed.
  const QDateTime now = QDateTime::currentDateTime();
  // Starts one second back and reaches 29 seconds ahead, to leave room for a slow run. The inner
  // "keep" folder makes sure that none of them is empty and so easily replaced.
  for (int s = -1; s < 30; ++s) {
    QDir().mkpath(exportDir() + "/KAVO_" + now.addSecs(s).toString("yy-MM-dd_HH-mm-ss") +
                  ".zip/keep");
  }
  RtkProject project = bare("x1", "x");
  const auto reports = run(project, ExportFormat::all);
  ASSERT_EQ(reports.back().info.state, ExportState::error);
  EXPECT_TRUE(reports.back().info.data->startsWith("Cannot name the archive "))
      << reports.back().info.data->toStdString();
  // The blocking folders are in this listing themselves, so the check looks for the .part ending
  // instead of an empty list.
  for (const QString& left : filesBelow(exportDir()))
    EXPECT_FALSE(left.endsWith(".part")) << left.toStdString();
  EXPECT_EQ(filesBelow(folders.get().temporary), QStringList());
}

TEST_F(ProjectExportHelperTest, theErrorFollowsTheFailureAfterThePause) {
  writeBytes(folders.get().documents + "/Export", "in the way");
  auto s = settings();
  s.timings.beforeError = std::chrono::milliseconds(300);
  ProjectExportHelper helper(bare("x1", "x"), s);
  QElapsedTimer clock;
  clock.start();
  // Stays at -1 if no error is reported, which fails the comparison at the end.
  qint64 errorAt = -1;
  QObject::connect(&helper, &ProjectExportHelper::info, [&](const ExportInfo& info) {
    if (info.state == ExportState::error) errorAt = clock.elapsed();
  });
  await(helper.start(ExportFormat::all));
  // The clock started before the export did, so the measured time includes the 300 ms pause in
  // full.
  EXPECT_GE(errorAt, 300);
}

TEST_F(ProjectExportHelperTest, twoExportsOneAfterTheOtherWriteTwoArchives) {
  auto s = settings();
  s.timings = {};  // the real pauses: the second after creation keeps the names apart
  RtkProject project = bare("t1", "twice");
  ProjectExportHelper first(project, s);
  ProjectExportHelper second(project, s);
  // The first export is awaited to its end before the second begins; the two never overlap.
  const auto one = run(first, ExportFormat::all);
  const auto two = run(second, ExportFormat::all);
  ASSERT_EQ(one.back().info.state, ExportState::end);
  ASSERT_EQ(two.back().info.state, ExportState::end);
  EXPECT_NE(one.back().info.data, two.back().info.data);
  EXPECT_EQ(filesBelow(exportDir()).size(), 2);
}

TEST_F(ProjectExportHelperTest, anExporterDestroyedMidwayLeavesNoArchive) {
  RtkProject project = bare("big", "big");
  // Twenty photos of 512 KiB make about 10 MiB, which gives the export enough work to be
  // interrupted in.
  for (int i = 0; i < 20; ++i) {
    CoordPoint p = point("p" + QString::number(i), "n", std::nullopt, EnuCoord{});
    const QString photo = folders.path("photos/%1.jpg").arg(i);
    writeBytes(photo, QByteArray(512 * 1024, char(i)));
    p.imagePaths = {photo};
    project.points.push_back(p);
  }
  {
    auto helper = std::make_unique<ProjectExportHelper>(project, settings());
    bool working = false;
    QObject::connect(helper.get(), &ProjectExportHelper::info, [&](const ExportInfo& info) {
      working = info.state == ExportState::exporting;
    });
    // The task is held but not awaited, so the helper can be destroyed while the export is under
    // way.
    auto task = helper->start(ExportFormat::all);
    // The first item report shows that the work has begun; destroying the helper earlier would
    // test less.
    ASSERT_TRUE(veyrun::test::waitUntil([&] { return working; }));
    helper.reset();
  }
  // Whether the worker got to the end first or not: a complete archive or none, never a part.
  for (const QString& left : filesBelow(exportDir())) {
    EXPECT_FALSE(left.endsWith(".part")) << left.toStdString();
    QProcess unzip;
    // With -t unzip reads each entry and compares its checksum, so a cut-off archive under a final
    // name would fail here.
    unzip.start("unzip", {"-tq", QDir(exportDir()).filePath(left)});
    ASSERT_TRUE(unzip.waitForFinished(veyrun_test::scaledMs(30000)));
    EXPECT_EQ(unzip.exitCode(), 0) << left.toStdString();
  }
  // The working folder may disappear a little after the helper does, so its removal is waited for
  // rather than checked at once.
  EXPECT_TRUE(
      veyrun::test::waitUntil([&] { return filesBelow(folders.get().temporary).isEmpty(); }));
}

// Run as a child by the app's kill test: exports one point with the photos of the folder it
// is given, as the export page does (the process's own folders, the real pauses), printing
// each report as it arrives, until it ends or is killed.
TEST(ProjectExportChild, exportsUntilKilled) {
  // In an ordinary run the variable is unset and the test counts as skipped. The parent sets it to
  // the folder that holds the photos.
  const QString photos = qEnvironmentVariable("VEYRUN_EXPORT_CHILD_PHOTOS");
  if (photos.isEmpty()) GTEST_SKIP() << "only run as the kill test's child";
  RtkProject project = bare(QStringLiteral("killed"), QStringLiteral("killed"));
  CoordPoint p = point(QStringLiteral("p1"), QStringLiteral("P01"), std::nullopt, EnuCoord{});
  // Sorting by name gives the photo reports a predictable order for whoever reads the output.
  for (const QFileInfo& photo : QDir(photos).entryInfoList(QDir::Files, QDir::Name)) {
    p.imagePaths.append(photo.filePath());
  }
  project.points.push_back(p);
  ProjectExportHelper helper(project);
  QObject::connect(&helper, &ProjectExportHelper::info, [](const ExportInfo& info) {
    // Indexed by the state's numeric value, so the words must stand in the order of ExportState; a
    // state added there needs its word at the same position.
    static constexpr const char* states[] = {"init", "start", "exporting", "error", "end"};
    std::printf("report %s %s\n", states[int(info.state)],
                qPrintable(info.data.value_or(QString())));
    // Output to a pipe is buffered, and a killed process loses what it has not flushed, so each
    // line is pushed out at once.
    std::fflush(stdout);
  });
  await(helper.start(ExportFormat::all));
}

}  // namespace
}  // namespace kavo
