/*
 * Tests a list of stored projects whose rows can be marked and then deleted together. Events are
 * added to a bloc and the outcome is read from its state, and for deletions also from the
 * repository and the folders on disk. Projects that a test wants in the first list are created and
 * applied before the bloc is built; later changes go straight to the repository to see whether the
 * list follows. State is read right after add() with no event loop turn between, so the tests rely
 * on an event being handled before add() returns.
 */
#include "kavo/ui/home/ProjectTabBloc.h"

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>

#include "kavo/data/ProjectRepository.h"
#include "support/MemorySecureStore.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace kavo {
namespace {

// The folders and the project files below a folder; the store's own files come and go.
QStringList treeBelow(const QString& folder) {
  QStringList found;
  // Hidden entries are included and subfolders are walked, so a deletion or a stray file deep in
  // the tree still changes the list.
  QDirIterator it(folder, {"*"}, QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // Folders pass this test whatever their name, so the loss of an empty folder is noticed too.
    // Of the files, those ending in .cs are kept.
    if (QFileInfo(path).isFile() && !path.endsWith(".cs")) continue;
    found.append(QDir(folder).relativeFilePath(path));
  }
  // The iterator promises no order, so two listings can be compared with == only after sorting.
  found.sort();
  return found;
}

class ProjectTabBlocTest : public ::testing::Test {
 protected:
  void SetUp() override { repository = std::make_unique<ProjectRepository>(secureStore); }

  RtkProject made(const QString& name) {
    auto project = repository->projectBuilder().newProject().setName(name).create(
        CoordinateSystemConfig::defaultConfig());
    EXPECT_TRUE(project) << project.error().detail.toStdString();
    return *project;
  }
  // Returns the bloc's own record rather than building one, so it can be put into events and
  // compared by identity. A missing name fails the test and yields nullptr.
  static ProjectRecord row(const ProjectTabBloc& bloc, const QString& name) {
    for (const auto& record : bloc.state().projects) {
      if (record->name == name) return record;
    }
    ADD_FAILURE() << "no row " << name.toStdString();
    return nullptr;
  }
  static QStringList names(const ProjectTabBloc& bloc) {
    QStringList out;
    for (const auto& record : bloc.state().projects) out.append(record->name);
    return out;
  }

  // Members are destroyed in reverse order, so the repository goes before the secure store it was
  // given, and that store before the map behind it.
  veyrun::test::TempFolders folders;
  std::map<QString, QString> secrets;
  veyrun::test::MemorySecureStore secureStore{secrets};
  std::unique_ptr<ProjectRepository> repository;
};

TEST_F(ProjectTabBlocTest, anEmptyStoreShowsTheDefaultProjectOfTheDayAsCurrent) {
  ProjectTabBloc bloc(*repository);
  ASSERT_EQ(bloc.state().projects.size(), 1u);
  const ProjectRecord only = bloc.state().projects.front();
  // The name is the local date in the form 2024.03.09, so a run that crosses midnight between
  // building the bloc and this line would compare two different days.
  EXPECT_EQ(only->name, QDate::currentDate().toString("yyyy.MM.dd"));
  EXPECT_TRUE(bloc.state().isCurrent(only));
  EXPECT_EQ(only->pointCount, 0);
  EXPECT_FALSE(bloc.state().hasCheckedProjects());
}

TEST_F(ProjectTabBlocTest, confirmingDeletesTheCheckedProjectsAndClearsTheMarks) {
  const RtkProject keep = made("keep");
  // Made current and never marked, so "keep" has to survive the deletion below.
  ASSERT_TRUE(repository->applyProject(keep));
  const RtkProject a = made("a");
  const RtkProject b = made("b");
  made("c");
  ProjectTabBloc bloc(*repository);
  ASSERT_EQ(bloc.state().projects.size(), 4u);
  bloc.add(ProjectSelected{row(bloc, "a")});
  bloc.add(ProjectSelected{row(bloc, "b")});
  bloc.add(ProjectSelected{row(bloc, "c")});
  // Marked and unmarked again: "c" must still be listed after the deletion, which shows that
  // removing a mark takes effect.
  bloc.add(ProjectUnSelected{row(bloc, "c")});
  EXPECT_TRUE(bloc.state().hasCheckedProjects());
  EXPECT_TRUE(bloc.state().isChecked(row(bloc, "a")));
  EXPECT_FALSE(bloc.state().isChecked(row(bloc, "c")));

  bloc.add(ProjectDelete{});
  QStringList left = names(bloc);
  left.sort();
  EXPECT_EQ(left, (QStringList{"c", "keep"}));
  EXPECT_FALSE(bloc.state().hasCheckedProjects());
  EXPECT_TRUE(bloc.state().checkedProjects.empty());
  // The store is asked as well, because the bloc could drop rows from its state without deleting
  // anything.
  auto stored = repository->allProjects();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size(), 2u);
  auto root = repository->projectRootDir();
  ASSERT_TRUE(root);
  // A project's folder is named by its id below the root, so the deletion has to remove that
  // folder along with the stored entry.
  EXPECT_FALSE(QFileInfo::exists(QDir(*root).filePath(a.projectId)));
  EXPECT_FALSE(QFileInfo::exists(QDir(*root).filePath(b.projectId)));
  EXPECT_TRUE(QFileInfo::exists(QDir(*root).filePath(keep.projectId)));
}

TEST_F(ProjectTabBlocTest, aChangeFromAnotherScreenReloadsTheRowsAndClearsTheMarks) {
  const RtkProject current = made("current");
  ASSERT_TRUE(repository->applyProject(current));
  made("other");
  ProjectTabBloc bloc(*repository);
  // Taken before the change so that the row found after the reload can be told apart from it.
  const ProjectRecord before = row(bloc, "current");
  bloc.add(ProjectSelected{row(bloc, "other")});
  ASSERT_TRUE(bloc.state().hasCheckedProjects());

  CoordPoint point;
  point.id = "p1";
  point.name = "P1";
  point.enu = EnuCoord{1, 2, 3};
  point.createdAt = QDateTime::currentDateTimeUtc();
  point.updatedAt = point.createdAt;
  // The point goes to the repository and no event is added to the bloc, so the new count of 1 can
  // reach the list only through the bloc's own listening.
  auto added = veyrun::test::await(repository->addPoint(point));
  ASSERT_TRUE(added) << added.error().detail.toStdString();

  EXPECT_FALSE(bloc.state().hasCheckedProjects());
  EXPECT_NE(row(bloc, "current"), before);  // a new record
  EXPECT_EQ(row(bloc, "current")->pointCount, 1);
}

TEST_F(ProjectTabBlocTest, aCheckedProjectThatBecomesCurrentLosesItsMark) {
  const RtkProject first = made("first");
  ASSERT_TRUE(repository->applyProject(first));
  const RtkProject second = made("second");
  ProjectTabBloc bloc(*repository);
  bloc.add(ProjectSelected{row(bloc, "second")});
  ASSERT_TRUE(bloc.state().isChecked(row(bloc, "second")));
  // Again the change bypasses the bloc. The mark has to go because confirming a deletion would
  // otherwise include the project that is now current.
  ASSERT_TRUE(repository->applyProject(second));
  EXPECT_FALSE(bloc.state().hasCheckedProjects());
  EXPECT_TRUE(bloc.state().isCurrent(row(bloc, "second")));
  EXPECT_FALSE(bloc.state().isCurrent(row(bloc, "first")));
}

TEST_F(ProjectTabBlocTest, aCheckedRecordWhoseProjectIsGoneIsDroppedQuietly) {
  ASSERT_TRUE(repository->applyProject(made("current")));
  ProjectTabBloc bloc(*repository);
  RtkProject ghost;
  ghost.projectId = "never-stored";
  ghost.name = "ghost";
  // The record is built by hand from a project the store has never held, standing for a row that
  // was deleted elsewhere after it was marked.
  bloc.add(ProjectSelected{RtkProjectExt::toProject(ghost)});
  ASSERT_TRUE(bloc.state().hasCheckedProjects());
  bloc.add(ProjectDelete{});
  EXPECT_FALSE(bloc.state().hasCheckedProjects());
  EXPECT_EQ(names(bloc), QStringList{"current"});
}

TEST_F(ProjectTabBlocTest, projectsWithUnsafeIdsAreNotAllowedToReachOutsideTheProjectFolder) {
  const RtkProject current = made("current");
  ASSERT_TRUE(repository->applyProject(current));
  // Joined to the project root, the empty id names the root itself, ".." names its parent, and
  // "a/b" names a folder two levels down.
  for (const QString& id : {QString(""), QString(".."), QString("a/b")}) {
    RtkProject odd;
    odd.projectId = id;
    odd.name = "odd " + id;
    odd.createdAt = QDateTime::currentDateTimeUtc();
    odd.updatedAt = odd.createdAt;
    ASSERT_TRUE(repository->storeNewProject(odd, std::nullopt));
  }
  const QString dataDir = folders.path("support/kavo");
  // These folders give a careless removal something to hit: a/b is created both beside the project
  // folder and inside it, so a path resolved against either place would show.
  QDir().mkpath(dataDir + "/a/b");
  QDir().mkpath(dataDir + "/project/a/b");
  // Taken after the projects and the extra folders exist, so any difference later comes from the
  // bloc.
  const QStringList before = treeBelow(folders.path("support"));
  ProjectTabBloc bloc(*repository);
  // The current project plus the three odd ones.
  ASSERT_EQ(bloc.state().projects.size(), 4u);
  for (const auto& record : bloc.state().projects) {
    if (!bloc.state().isCurrent(record)) bloc.add(ProjectSelected{record});
  }
  bloc.add(ProjectDelete{});
  EXPECT_FALSE(bloc.state().hasCheckedProjects());
  EXPECT_EQ(treeBelow(folders.path("support")), before);
  EXPECT_TRUE(QFileInfo::exists(dataDir + "/project/" + current.projectId));
}

TEST_F(ProjectTabBlocTest, aClosedListNoLongerFollowsTheStore) {
  ProjectTabBloc bloc(*repository);
  int states = 0;
  // The subscription is kept in a variable so that it lasts to the end of the test; a count of
  // zero must come from close(), not from a listener that was dropped early.
  auto listening = bloc.listenState([&](const ProjectTabState&) { ++states; });
  bloc.close();
  made("later");
  ASSERT_TRUE(repository->applyProject(made("current")));
  EXPECT_EQ(states, 0);
}

}  // namespace
}  // namespace kavo
