/*
 * Checks how the export page's bloc drives an export: events go in through add, and the reports
 * come back on its exportState signal. The fixture stores a project with two points, silences the
 * pauses and collects the reports in arrival order. The tests then wait on that list, since an
 * export goes on after add has returned. Some of them connect a second handler to act at a chosen
 * moment, such as deleting a point at the start report.
 */
#include "kavo/ui/file/ProjectExportBloc.h"

#include <QDir>

#include <gtest/gtest.h>

#include "kavo/data/ProjectRepository.h"
#include "support/MemorySecureStore.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace kavo {
namespace {

using veyrun::test::waitUntil;

class ProjectExportBlocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    repository = std::make_unique<ProjectRepository>(secureStore);
    auto made = repository->projectBuilder().newProject().setName("field").create(
        CoordinateSystemConfig::defaultConfig());
    ASSERT_TRUE(made);
    ASSERT_TRUE(repository->applyProject(*made));
    // The names become P1 and P2, the two point reports counted in the full export below.
    for (const QString id : {"p1", "p2"}) {
      CoordPoint point;
      point.id = id;
      point.name = id.toUpper();
      point.enu = EnuCoord{1, 2, 3};
      point.createdAt = QDateTime::currentDateTimeUtc();
      point.updatedAt = point.createdAt;
      ASSERT_TRUE(veyrun::test::await(repository->addPoint(point)));
    }
    // Read again after the points were added, because the project the builder returned predates
    // them. The first star opens the result, the second the optional project inside it.
    project = **repository->findProjectById(made->projectId);
    auto s = ProjectExportSettings::fromAppFolders();
    s.timings = {.afterStart = std::chrono::microseconds(0),
                 .afterCreate = std::chrono::milliseconds(0),
                 .beforeError = std::chrono::milliseconds(0)};
    bloc = std::make_unique<ProjectExportBloc>(*repository, s);
    QObject::connect(bloc.get(), &ProjectExportBloc::exportState,
                     [this](const ExportInfo& info) { reports.push_back(info); });
  }
  // True once the latest report is final, whether success or failure; tests check which of the two
  // it was.
  bool ended() const {
    return !reports.empty() &&
           (reports.back().state == ExportState::end || reports.back().state == ExportState::error);
  }
  QStringList archives() const {
    return QDir(folders.get().documents + "/Export/Project").entryList(QDir::Files);
  }

  veyrun::test::TempFolders folders;
  std::map<QString, QString> secrets;
  veyrun::test::MemorySecureStore secureStore{secrets};
  std::unique_ptr<ProjectRepository> repository;
  RtkProject project;
  std::unique_ptr<ProjectExportBloc> bloc;
  std::vector<ExportInfo> reports;
};

TEST_F(ProjectExportBlocTest, withoutAProjectStartDoesNothing) {
  bloc->add(export_event::StartExport{});
  EXPECT_EQ(bloc->currentExport(), nullptr);
  // This wait is meant to run out: 200 ms without a report shows that nothing was started.
  EXPECT_FALSE(waitUntil([&] { return !reports.empty(); }, std::chrono::milliseconds(200)));
}

TEST_F(ProjectExportBlocTest, anExportPassesOnEveryReportAndIgnoresAStartWhileExporting) {
  EXPECT_EQ(bloc->state().format, ExportFormat::all);
  bloc->add(export_event::ProjectSelected{project});
  bloc->add(export_event::FormatSelected{ExportFormat::enu});
  EXPECT_EQ(bloc->state().format, ExportFormat::enu);
  const ProjectExportHelper* first = nullptr;
  // The second start is sent from inside the first exporting report, so it surely arrives while
  // the export is under way. The helper seen at that moment is kept and compared at the end, which
  // shows that no new one took its place.
  QObject::connect(bloc.get(), &ProjectExportBloc::exportState, [&](const ExportInfo& info) {
    if (info.state == ExportState::exporting && !first) {
      first = bloc->currentExport();
      bloc->add(export_event::StartExport{});
    }
  });
  bloc->add(export_event::StartExport{});
  ASSERT_TRUE(waitUntil([&] { return ended(); }, veyrun::test::longWait));
  EXPECT_EQ(reports.front().state, ExportState::start);
  ASSERT_EQ(reports.back().state, ExportState::end) << reports.back().data->toStdString();
  EXPECT_EQ(bloc->currentExport(), first);
  EXPECT_EQ(reports.size(), 7u);  // start, info, config, P1, P2, images, end
  EXPECT_EQ(archives().size(), 1);
  EXPECT_EQ(bloc->state().project->projectId, project.projectId);
}

TEST_F(ProjectExportBlocTest, aPointDeletedFromTheStoreDuringTheExportEndsItWithAnError) {
  bloc->add(export_event::ProjectSelected{project});
  QObject::connect(bloc.get(), &ProjectExportBloc::exportState, [&](const ExportInfo& info) {
    if (info.state == ExportState::start) {
      // The fixture's project is a copy read earlier and still lists both points, while the store
      // now holds one. That difference is what the export has to notice.
      ASSERT_TRUE(repository->deletePoint({project.points.back()}));
    }
  });
  bloc->add(export_event::StartExport{});
  ASSERT_TRUE(waitUntil([&] { return ended(); }, veyrun::test::longWait));
  EXPECT_EQ(reports.back().state, ExportState::error);
  EXPECT_EQ(reports.back().data, "The point list changed during the export");
  EXPECT_TRUE(archives().isEmpty());
}

TEST_F(ProjectExportBlocTest, closingThePageDuringAnExportLeavesNoPartialArchive) {
  bloc->add(export_event::ProjectSelected{project});
  bloc->add(export_event::StartExport{});
  // Waiting for the first report makes sure the export has begun before the bloc is destroyed.
  ASSERT_TRUE(waitUntil([&] { return !reports.empty(); }));
  bloc.reset();
  // The export may have finished before the reset, so a complete archive is accepted and an empty
  // folder passes as well.
  for (const QString& left : archives()) EXPECT_TRUE(left.endsWith(".zip")) << left.toStdString();
}

}  // namespace
}  // namespace kavo
