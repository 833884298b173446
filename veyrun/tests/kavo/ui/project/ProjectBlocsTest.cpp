/*
 * Runs the blocs behind the project list, creation, detail and selection on a real repository with
 * an in-memory secret store. Events take effect within add, so state is read right after it
 * without an event loop. The blocs share the repository, and through it the one project builder
 * and the current project; a change made by one is therefore visible to the others.
 */
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "kavo/data/ProjectRepository.h"
#include "kavo/ui/home/ProjectTabBloc.h"
#include "kavo/ui/project/CreateProjectBloc.h"
#include "kavo/ui/project/ProjectDetailBloc.h"
#include "kavo/ui/project/ProjectSelectBloc.h"
#include "support/MemorySecureStore.h"
#include "support/TempFolders.h"

namespace kavo {
namespace {

// Member order matters: the folders and the secret store are built before the repository and
// outlive it, since the repository keeps its data with them.
class ProjectBlocsTest : public ::testing::Test {
 protected:
  void SetUp() override { repository = std::make_unique<ProjectRepository>(secureStore); }

  // Stores a project through the repository's shared builder, replacing whatever the builder held.
  // It does not change which project is current, so tests call applyProject where they need that.
  // Without a worker name the project has no worker.
  RtkProject made(const QString& name, const QString& worker = {}) {
    auto& builder = repository->projectBuilder().newProject().setName(name);
    builder.setWorkerName(worker).setNote("note of " + name);
    auto project = builder.create(CoordinateSystemConfig::defaultConfig());
    EXPECT_TRUE(project) << project.error().detail.toStdString();
    return *project;
  }

  veyrun::test::TempFolders folders;
  std::map<QString, QString> secrets;
  veyrun::test::MemorySecureStore secureStore{secrets};
  std::unique_ptr<ProjectRepository> repository;
};

TEST_F(ProjectBlocsTest, creationStartsAFreshProjectNamedByTheLocalMinute) {
  const QDateTime before = QDateTime::currentDateTime();
  CreateProjectBloc bloc(*repository);
  const auto& s = bloc.state();
  // The name has the form 2024.05.17 14-03, with a hyphen between hour and minute.
  EXPECT_TRUE(QRegularExpression(R"(^\d{4}\.\d\d\.\d\d \d\d-\d\d$)")
                  .match(s.projectName.value())
                  .hasMatch())
      << s.projectName.value().toStdString();
  EXPECT_EQ(s.projectName.value(), before.toString("yyyy.MM.dd HH-mm"));
  // The prefilled name counts as entered, so it is valid without an edit, while the worker's name
  // stays pure until it is changed.
  EXPECT_FALSE(s.projectName.isPure());
  EXPECT_TRUE(s.projectName.isValid());
  EXPECT_TRUE(s.workerName.isPure());
  EXPECT_EQ(s.createdAt, repository->projectBuilder().createdAt());
  const QString firstId = repository->projectBuilder().projectId();
  bloc.close();
  CreateProjectBloc again(*repository);
  // Each creation bloc starts a new project in the shared builder, so a second visit never
  // continues under the first one's id.
  EXPECT_NE(repository->projectBuilder().projectId(), firstId);
}

TEST_F(ProjectBlocsTest, creationEditsGoStraightIntoTheBuilderAndAreStoredOnCreate) {
  CreateProjectBloc bloc(*repository);
  bloc.add(ProjectNameChanged{""});
  EXPECT_EQ(bloc.state().projectName.error(), ProjectNameValidationError::empty);
  // A single space passes: only a name of no characters is refused, and nothing is trimmed first.
  bloc.add(ProjectNameChanged{" "});
  EXPECT_TRUE(bloc.state().projectName.isValid());
  bloc.add(ProjectNameChanged{"Süd, Feld"});
  bloc.add(WorkerNameChanged{"Jörg"});
  bloc.add(NoteChanged{"a note"});
  EXPECT_EQ(bloc.state().note, "a note");
  EXPECT_FALSE(bloc.state().workerName.isPure());
  // The builder has the name before anything is saved. The next page depends on this, since it
  // calls create on the same builder and receives no values from this bloc.
  EXPECT_EQ(repository->projectBuilder().name(), "Süd, Feld");
  // The coordinate-system page's save.
  auto stored = repository->projectBuilder().create(CoordinateSystemConfig::defaultConfig());
  ASSERT_TRUE(stored) << stored.error().detail.toStdString();
  auto found = repository->findProjectById(stored->projectId);
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->name, "Süd, Feld");
  ASSERT_TRUE((*found)->worker);
  EXPECT_EQ((*found)->worker->name, "Jörg");
  EXPECT_EQ((*found)->description, "a note");
}

TEST_F(ProjectBlocsTest, theCurrentProjectsDetailShowsItsRowsAndCannotBeAppliedAgain) {
  const RtkProject project = made("here", "Ann");
  ASSERT_TRUE(repository->applyProject(project));
  // An empty id stands for the current project, so both rounds must show the same rows.
  for (const QString& id : {project.projectId, QString()}) {
    ProjectDetailBloc bloc(*repository, id);
    bloc.add(detail_event::Initialize{});
    const auto& s = bloc.state();
    EXPECT_TRUE(s.isCurrentProject);
    EXPECT_EQ(s.projectName, "here");
    EXPECT_EQ(s.workerName, "Ann");
    EXPECT_EQ(s.description, "note of here");
    // The creation time is shown in local time, with seconds.
    EXPECT_EQ(s.createdAt, project.createdAt.toLocalTime().toString("yyyy.MM.dd HH:mm:ss"));
    EXPECT_EQ(s.coordinateSystemId, project.coordinateSystem->id);
  }
}

TEST_F(ProjectBlocsTest, applyingAnotherProjectMakesItCurrentAndMovesTheListsTag) {
  const RtkProject first = made("first");
  ASSERT_TRUE(repository->applyProject(first));
  const RtkProject other = made("other");
  // Opened before the change and sent no event afterwards, so the list can learn of the new
  // current project only from the repository.
  ProjectTabBloc list(*repository);
  ProjectDetailBloc detail(*repository, other.projectId);
  detail.add(detail_event::Initialize{});
  EXPECT_FALSE(detail.state().isCurrentProject);
  EXPECT_EQ(detail.state().workerName, "");  // no worker
  detail.add(detail_event::ApplyProject{});
  EXPECT_TRUE(detail.state().isCurrentProject);
  ASSERT_TRUE(repository->currentProject());
  EXPECT_EQ(repository->currentProject()->projectId, other.projectId);
  ASSERT_TRUE(list.state().currentProject);
  EXPECT_EQ(list.state().currentProject->projectId, other.projectId);
}

TEST_F(ProjectBlocsTest, anUnknownOrVanishedProjectIsNeitherShownNorApplied) {
  const RtkProject current = made("current");
  ASSERT_TRUE(repository->applyProject(current));
  ProjectDetailBloc unknown(*repository, "no-such-id");
  unknown.add(detail_event::Initialize{});
  // An id that is not found leaves the state exactly at its defaults.
  EXPECT_EQ(unknown.state(), ProjectDetailState{});  // empty rows, "Set as Current Project"

  const RtkProject doomed = made("doomed");
  ProjectDetailBloc detail(*repository, doomed.projectId);
  detail.add(detail_event::Initialize{});
  ASSERT_EQ(detail.state().projectName, "doomed");
  // Deleted after the page has loaded its rows, so applying cannot rely on what is shown. The
  // current project must stay as it was.
  ASSERT_TRUE(repository->deleteProject(doomed));
  detail.add(detail_event::ApplyProject{});
  EXPECT_EQ(repository->currentProject()->projectId, current.projectId);
  EXPECT_FALSE(detail.state().isCurrentProject);
}

TEST_F(ProjectBlocsTest, theSelectDialogListsEveryProjectAndMarksOnlyTheLastTap) {
  made("one");
  made("two");
  made("three");
  ProjectSelectBloc bloc(*repository);
  EXPECT_FALSE(bloc.state().selected);
  bloc.add(select_event::Initialize{});
  ASSERT_EQ(bloc.state().projects.size(), 3u);
  bloc.add(select_event::SelectedPointChanged{0});
  // The second tap replaces the first: 2 is kept and 0 is forgotten, as only one selection is
  // held.
  bloc.add(select_event::SelectedPointChanged{2});
  EXPECT_EQ(bloc.state().selected, 2);
}

}  // namespace
}  // namespace kavo
