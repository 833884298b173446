/*
 * Checks the list page's bloc together with the grid it fills. The points come from the project
 * repository. The bloc loads them on CoordPointFetched, receives the grid with GridLoaded, and
 * from then on turns repository changes into grid rows and the grid's checks into its own state.
 * The tests change one side, the store or the grid, and read the other, waiting wherever the
 * change arrives later.
 */
#include "kavo/ui/coord/CoordRepositoryBloc.h"

#include "CoordTestWorld.h"

namespace kavo::test {
namespace {

using veyrun::test::waitUntil;

class CoordRepositoryBlocTest : public CoordTestWorld {
 protected:
  // Opens the list with its grid loaded, and waits for the first fill.
  void open() {
    bloc = std::make_unique<CoordRepositoryBloc>(*projects);
    // The fetch goes first and the grid is handed over afterwards, as a plain pointer that the
    // fixture owns.
    bloc->add(CoordPointFetched{});
    grid = std::make_unique<DataGridStateManager>(CoordRepositoryBloc::columns());
    bloc->add(GridLoaded{grid.get()});
    // A failed assertion here leaves only open() and not the calling test. In an empty project the
    // condition holds with both counts at 0.
    ASSERT_TRUE(waitUntil([&] { return grid->rowCount() == int(bloc->state().points.size()); }));
  }
  // Reads the text the grid displays, so formatting is checked along with the value.
  QString cell(int row, const char* field) const {
    return grid->cellText(row, QString::fromLatin1(field));
  }

  std::unique_ptr<CoordRepositoryBloc> bloc;
  std::unique_ptr<DataGridStateManager> grid;
};

TEST_F(CoordRepositoryBlocTest, rowsShowTheFormsTheTypeNameAndThePhotoCount) {
  store(blhPoint(QStringLiteral("a"), 22.6, 114.1, 100.0));
  CoordPoint plane;
  plane.id = QStringLiteral("b");
  plane.name = QStringLiteral("<i>B</i>");
  plane.type = QStringLiteral("tripod");
  plane.originalCoordSystem = QStringLiteral("ENU");
  plane.enu = EnuCoord{500000.0, 2500000.0, 12.0};
  // With the service off, the plane point is stored without a geodetic form. That is why its
  // latitude, longitude and altitude cells show dashes later. It is switched on again at once for
  // the rest of the test.
  standIn.setComputing(false);
  store(plane);
  standIn.setComputing(true);
  const QString folder = folders.path("photos");
  QDir().mkpath(folder);
  for (int i = 0; i < 3; ++i) {
    const QString file = folder + QStringLiteral("/%1.jpg").arg(i);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("jpg");
    f.close();
    // The three photos get times 0, 1 and 2 ms after the current time, so they do not depend on
    // how fast the loop runs.
    ASSERT_TRUE(projects->addCoordinatesImage(*stored("a"), file,
                                              QDateTime::currentDateTime().addMSecs(i)));
  }
  open();
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(bloc->state().points.size(), 2u);
  EXPECT_EQ(cell(0, "name"), "a");
  EXPECT_EQ(cell(0, "type"), "Input");
  EXPECT_EQ(cell(0, "latitude"), "22.6");
  EXPECT_EQ(cell(0, "earthHeight"), "100.0");
  // The point was stored in geodetic form, so any text but dashes shows that the plane form was
  // derived. The exact number is not the subject here.
  EXPECT_NE(cell(0, "north-coord"), "--");
  EXPECT_EQ(cell(0, "imageTags"), "3");
  EXPECT_EQ(cell(1, "name"), "<i>B</i>");
  // A stored type outside the four is shown as stored.
  EXPECT_EQ(cell(1, "type"), "tripod");
  EXPECT_EQ(cell(1, "east-coord"), "500000.0");
  EXPECT_EQ(cell(1, "height"), "12.0");
  EXPECT_EQ(cell(1, "latitude"), "--");
  EXPECT_EQ(cell(1, "longitude"), "--");
  EXPECT_EQ(cell(1, "earthHeight"), "--");
  EXPECT_EQ(cell(1, "imageTags"), "0");
}

TEST_F(CoordRepositoryBlocTest, theColumnsAreTheNineOfTheList) {
  const auto columns = CoordRepositoryBloc::columns();
  QStringList titles;
  QList<int> widths;
  for (const auto& c : columns) {
    titles << c.title;
    widths << c.width;
  }
  EXPECT_EQ(titles,
            (QStringList{"Name", "Point Type", "North coordinate", "East coordinates",
                         "Elevation (m)", "Latitude", "Longitude", "Altitude(m)", "Image Mark"}));
  EXPECT_EQ(widths, (QList<int>{120, 60, 122, 122, 122, 122, 122, 122, 100}));
  // The first column stays in place when the grid scrolls sideways and carries the check boxes.
  // The second does neither.
  EXPECT_TRUE(columns[0].frozen && columns[0].enableRowChecked);
  EXPECT_FALSE(columns[1].frozen || columns[1].enableRowChecked);
}

TEST_F(CoordRepositoryBlocTest, checksFollowTheGridAndDeletingTakesTheCheckedPointsOnly) {
  for (const char* id : {"a", "b", "c"}) store(blhPoint(QString::fromLatin1(id), 22.6, 114.1, 1.0));
  open();
  EXPECT_FALSE(bloc->state().hasCheckedRow);
  grid->setRowChecked(0, true);
  grid->setRowChecked(2, true);
  EXPECT_TRUE(bloc->state().hasCheckedRow);
  EXPECT_EQ(bloc->checkedIds(), (QStringList{"a", "c"}));
  // Remembered before deleting, because the test asks only that the counter grows and not by how
  // much.
  const int changes = bloc->state().changeCount;
  bloc->add(DeletePoints{bloc->checkedIds()});
  // The rows and the check flag are expected to change at once, while the bloc's own list of
  // points may follow later and is waited for.
  EXPECT_EQ(grid->rowCount(), 1);
  EXPECT_EQ(cell(0, "name"), "b");
  EXPECT_FALSE(bloc->state().hasCheckedRow);
  ASSERT_TRUE(waitUntil([&] { return bloc->state().points.size() == 1; }));
  EXPECT_GT(bloc->state().changeCount, changes);
  EXPECT_FALSE(stored("a"));
  EXPECT_TRUE(stored("b"));
  EXPECT_FALSE(stored("c"));
}

TEST_F(CoordRepositoryBlocTest, aPointDeletedElsewhereAmongTheCheckedOnesLeavesTheOthersDeleted) {
  for (const char* id : {"a", "b", "c"}) store(blhPoint(QString::fromLatin1(id), 22.6, 114.1, 1.0));
  open();
  grid->setAllChecked(true);
  // "b" goes behind the list's back, without the repository's notification.
  ProjectRepository other(secrets, {});
  ASSERT_TRUE(other.currentProject());
  ASSERT_TRUE(other.deletePoint({*stored("b")}));
  // The ids still include "b", which no longer exists. One missing point must not stop "a" and "c"
  // from being deleted.
  bloc->add(DeletePoints{bloc->checkedIds()});
  EXPECT_EQ(grid->rowCount(), 0);
  EXPECT_FALSE(stored("a"));
  EXPECT_FALSE(stored("c"));
}

TEST_F(CoordRepositoryBlocTest, aPointSavedElsewhereIsAppendedAndAHeightChangeRefreshesItsRow) {
  store(blhPoint(QStringLiteral("a"), 22.6, 114.1, 1.0));
  open();
  store(blhPoint(QStringLiteral("late"), 22.7, 114.2, 2.0));
  ASSERT_TRUE(waitUntil([&] { return grid->rowCount() == 2; }));
  EXPECT_EQ(cell(1, "name"), "late");
  EXPECT_EQ(bloc->state().points.size(), 2u);
  // The first fill does not count as a change, and the one added point raises the counter from 0
  // to 1.
  EXPECT_EQ(bloc->state().changeCount, 1);
  CoordPoint edited = *stored("a");
  edited.deviceHeight = 1.5;
  edited.blh->h = 42.5;
  ASSERT_TRUE(projects->updatePointPosition(edited));
  // The row is updated in place: "a" is still row 0 and its height goes from 1.0 to 42.5.
  ASSERT_TRUE(waitUntil([&] { return cell(0, "earthHeight") == "42.5"; }));
}

TEST_F(CoordRepositoryBlocTest, pointsOfAnotherProjectMadeCurrentAreNotAppended) {
  store(blhPoint(QStringLiteral("a"), 22.6, 114.1, 1.0));
  open();
  auto second = projects->projectBuilder()
                    .setName(QStringLiteral("second"))
                    .create(CoordinateSystemConfig::defaultConfig());
  ASSERT_TRUE(second);
  // From here on store() writes into the second project, while the open list still belongs to the
  // first.
  ASSERT_TRUE(projects->applyProject(*second));
  store(blhPoint(QStringLiteral("foreign"), 22.7, 114.2, 2.0));
  QCoreApplication::processEvents();
  // The wait is turned round: it gives a wrong extra row 300 ms to appear and is expected to time
  // out.
  EXPECT_FALSE(waitUntil([&] { return grid->rowCount() != 1; }, std::chrono::milliseconds(300)));
  EXPECT_EQ(bloc->state().points.size(), 1u);
}

TEST_F(CoordRepositoryBlocTest, theCheckedRowsGoToTheMapInGridOrder) {
  for (const char* id : {"a", "b", "c"}) store(blhPoint(QString::fromLatin1(id), 22.6, 114.1, 1.0));
  open();
  // Checked in the order 2, 0 on purpose. The result must be "a", "c", following the rows and not
  // the clicks.
  grid->setRowChecked(2, true);
  grid->setRowChecked(0, true);
  const auto chosen = bloc->checkedPoints();
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[0].id, "a");
  EXPECT_EQ(chosen[1].id, "c");
}

TEST_F(CoordRepositoryBlocTest, anEmptyProjectHasNoRowsAndNothingChecked) {
  open();
  EXPECT_EQ(grid->rowCount(), 0);
  EXPECT_EQ(bloc->state().points.size(), 0u);
  EXPECT_FALSE(bloc->state().hasCheckedRow);
  EXPECT_TRUE(bloc->checkedPoints().empty());
}

}  // namespace
}  // namespace kavo::test
