/*
 * Tests records that link to other records, either through a column that names a target table or
 * through a list table that holds an owner's values in order. Each test calls fill() for the same
 * small set of linked rows, changes it through further writes, and checks the rows read back, the
 * change sets the store signals, or the events of a StoreWatch. Change notices arrive through the
 * event loop, so tests wait or process events before they count anything.
 */
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/database/ObjectStore.h"
#include "common/database/StoreWatch.h"
#include "common/support/SqliteShell.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

// A project with a list of points; a point links a coordinate that has no primary key and
// keeps a list of texts.
struct Schemas {
  // Keep the order of these members: they are initialized from top to bottom, and the list tables
  // and store are built from the ones above them.
  TableSchema coord{
      QStringLiteral("Coord"), {{QStringLiteral("x"), FieldType::real, true, false}}, {}};
  // A link column has the type of the key it holds: coord is an integer because Coord has no
  // primary key and is reached by rowid, while the project's lead is text like a point's id.
  TableSchema point{
      QStringLiteral("Point"),
      {{QStringLiteral("id"), FieldType::text, true, true},
       {QStringLiteral("name"), FieldType::text, true, false},
       {QStringLiteral("coord"), FieldType::integer, false, false, QStringLiteral("Coord")}},
      {}};
  TableSchema project{
      QStringLiteral("Project"),
      {{QStringLiteral("id"), FieldType::text, true, true},
       {QStringLiteral("lead"), FieldType::text, false, false, QStringLiteral("Point")}},
      {}};
  // A list lives in a table of its own. This one names Point as its target, so its values are
  // links; photos names none, so its values are plain texts.
  TableSchema points = TableSchema::listOf(project, QStringLiteral("points"), FieldType::text,
                                           QStringLiteral("Point"));
  TableSchema photos = TableSchema::listOf(point, QStringLiteral("photos"), FieldType::text);
  StoreSchema store{1, {project, point, coord, points, photos}};
};

const QString projectT = QStringLiteral("Project");
const QString pointT = QStringLiteral("Point");
const QString coordT = QStringLiteral("Coord");
// The names listOf gives its tables: the owner's table, an underscore, then the field.
const QString pointsT = QStringLiteral("Project_points");
const QString photosT = QStringLiteral("Point_photos");

class StoreLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = ObjectStore::open(dir.filePath(QStringLiteral("links.db")), Schemas().store);
    ASSERT_TRUE(opened) << opened.error().detail.toStdString();
    store = *opened;
  }
  // ASSERT_TRUE returns from this helper only, so after a failed write the test is marked failed
  // but still runs on.
  void write(const ObjectStore::WriteFn& fn) {
    auto done = store->write(fn);
    ASSERT_TRUE(done) << done.error().detail.toStdString();
  }
  // Two points with coordinates, both in project P's list, the first as its lead.
  void fill() {
    write([&](StoreWriter& w) -> StoreResult<void> {
      // Coordinates come first because the points below store their rowids.
      auto c1 = w.addRow(coordT, {1.5});
      auto c2 = w.addRow(coordT, {2.5});
      if (!c1 || !c2) return tl::unexpected(c1 ? c2.error() : c1.error());
      // Kept in the fixture so that tests can address the coordinates, which have no key of their
      // own.
      coord1 = c1->toLongLong();
      coord2 = c2->toLongLong();
      if (auto p = w.putRow(pointT, {QStringLiteral("a"), QStringLiteral("A"), coord1}); !p)
        return p;
      if (auto p = w.putRow(pointT, {QStringLiteral("b"), QStringLiteral("B"), coord2}); !p)
        return p;
      if (auto p = w.putRow(projectT, {QStringLiteral("P"), QStringLiteral("a")}); !p) return p;
      return w.setList(pointsT, QStringLiteral("P"), {QStringLiteral("a"), QStringLiteral("b")});
    });
    // The notice of this write is queued; let it pass before a test starts watching.
    QCoreApplication::processEvents();
  }
  // A failed read is recorded as a test failure and then gives an empty list, so callers can
  // compare the result directly.
  QVariantList listOf(const QString& table, const QString& owner) {
    auto values = store->listValues(table, owner);
    EXPECT_TRUE(values);
    return values ? *values : QVariantList();
  }

  QTemporaryDir dir;
  // Declared after dir, so the fixture lets go of the store before the directory is removed.
  std::shared_ptr<ObjectStore> store;
  qint64 coord1 = 0;
  qint64 coord2 = 0;
};

TEST_F(StoreLinksTest, listTablesAreDeclaredBesideTheirOwnersAndKeepOrder) {
  fill();
  EXPECT_EQ(
      test::sqliteShell(dir.filePath("links.db"),
                        "SELECT group_concat(name, ' ') FROM pragma_table_info('Project_points')")
          .out,
      "owner position value");
  EXPECT_EQ(test::sqliteShell(dir.filePath("links.db"),
                              "SELECT group_concat(value, ',') FROM "
                              "(SELECT value FROM Project_points ORDER BY position)")
                .out,
            "a,b");
  write([&](StoreWriter& w) {
    // setList replaces the whole list, so the result is b, a and not four items.
    return w.setList(pointsT, QStringLiteral("P"), {QStringLiteral("b"), QStringLiteral("a")});
  });
  EXPECT_EQ(listOf(pointsT, QStringLiteral("P")), (QVariantList{"b", "a"}));
  auto linked = store->rows({pointT, {}, {}, true});
  ASSERT_TRUE(linked);
  // Reordering the list leaves the linked points themselves alone.
  EXPECT_EQ(linked->size(), 2u);
}

TEST_F(StoreLinksTest, recordsWithoutKeyAreReachedByRowid) {
  fill();
  auto found = store->rowAt(coordT, coord2);
  // Two checks: the outer one for a failed read, the inner one for a rowid that has no row.
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((**found)[0].toDouble(), 2.5);
  write([&](StoreWriter& w) -> StoreResult<void> {
    auto put = w.putRowAt(coordT, coord2, {7.25});
    if (!put) return tl::unexpected(put.error());
    EXPECT_TRUE(*put);
    // A rowid without a row is not an error: the call succeeds and its value is false.
    auto none = w.putRowAt(coordT, 999, {1.0});
    EXPECT_TRUE(none && !*none);
    return {};
  });
  EXPECT_EQ((*store->rowAt(coordT, coord2))->at(0).toDouble(), 7.25);
  EXPECT_EQ((*store->rowAt(coordT, coord1))->at(0).toDouble(), 1.5);
  // Keyed types keep their keyed access.
  write([&](StoreWriter& w) -> StoreResult<void> {
    // The refusal is checked here and not returned, so the write around it still succeeds.
    auto refused = w.putRowAt(pointT, 1, {QStringLiteral("z"), QStringLiteral("Z"), QVariant()});
    EXPECT_FALSE(refused);
    return {};
  });
}

TEST_F(StoreLinksTest, removingARecordClearsLinksAndListItemsButNotWhatItLinks) {
  fill();
  // Gives the point a list of its own, so that the removal has owned items to clear as well as
  // links to it.
  write([&](StoreWriter& w) {
    return w.setList(photosT, QStringLiteral("a"), {QStringLiteral("/x.jpg")});
  });
  StoreChanges seen;
  QObject::connect(store.get(), &ObjectStore::changed, [&](const StoreChanges& c) { seen = c; });
  write([&](StoreWriter& w) -> StoreResult<void> {
    auto removed = w.removeRow(pointT, QStringLiteral("a"));
    if (!removed) return tl::unexpected(removed.error());
    return {};
  });
  EXPECT_EQ(listOf(pointsT, QStringLiteral("P")), (QVariantList{"b"}));
  EXPECT_TRUE(listOf(photosT, QStringLiteral("a")).isEmpty());
  auto project = store->findRow(projectT, QStringLiteral("P"));
  ASSERT_TRUE(project && *project);
  EXPECT_TRUE((**project)[1].isNull());
  // The coordinate the point linked stays.
  EXPECT_TRUE(*store->rowAt(coordT, coord1));
  ASSERT_TRUE(test::waitUntil([&] { return !seen.empty(); }));
  // One removal shows up in four tables. The point is deleted, while P counts as changed twice,
  // for its cleared lead and for its shortened list. Changes in list tables are reported by owner,
  // hence P and a, not the removed values.
  EXPECT_EQ(seen[pointT].deleted, (QVariantList{"a"}));
  EXPECT_EQ(seen[projectT].changed, (QVariantList{"P"}));
  EXPECT_EQ(seen[pointsT].changed, (QVariantList{"P"}));
  EXPECT_EQ(seen[photosT].changed, (QVariantList{"a"}));
}

TEST_F(StoreLinksTest, aReusedRowidIsNeverTakenForARemovedLinkTarget) {
  fill();
  write([&](StoreWriter& w) -> StoreResult<void> {
    // Removing the row with the largest rowid makes SQLite give the same number to the next
    // insert. Had point b kept its old link, it would now silently lead to the 9.0 coordinate.
    auto removed = w.removeRowAt(coordT, coord2);
    if (!removed) return tl::unexpected(removed.error());
    auto again = w.addRow(coordT, {9.0});
    if (!again) return tl::unexpected(again.error());
    EXPECT_EQ(again->toLongLong(), coord2);  // SQLite hands the rowid out again
    return {};
  });
  auto point = store->findRow(pointT, QStringLiteral("b"));
  ASSERT_TRUE(point && *point);
  EXPECT_TRUE((**point)[2].isNull());
}

TEST_F(StoreLinksTest, aRecordWatchFollowsItsLinksAndListsAndEndsWithItsDeletion) {
  fill();
  // A record watch is silent on subscription: of the three writes that follow, only the two that
  // touch point a make events, hence the count of 2.
  auto watch = StoreWatch::record(store, pointT, QStringLiteral("a"));
  std::vector<WatchEvent> events;
  QObject::connect(watch.get(), &StoreWatch::fired,
                   [&](const WatchEvent& e) { events.push_back(e); });
  // Another point's coordinate: not this one's business.
  write([&](StoreWriter& w) { return w.putRowAt(coordT, coord2, {3.0}).map([](bool) {}); });
  // Its own coordinate, then its photo list.
  write([&](StoreWriter& w) { return w.putRowAt(coordT, coord1, {4.0}).map([](bool) {}); });
  write([&](StoreWriter& w) {
    return w.setList(photosT, QStringLiteral("a"), {QStringLiteral("/p.jpg")});
  });
  ASSERT_TRUE(test::waitUntil([&] { return events.size() == 2; }));
  // The map drops the bool from removeRow, since the write callback returns a result without a
  // value.
  write([&](StoreWriter& w) { return w.removeRow(pointT, QStringLiteral("a")).map([](bool) {}); });
  ASSERT_TRUE(test::waitUntil([&] { return events.size() == 3; }));
  EXPECT_FALSE(events[0].deleted);
  EXPECT_TRUE(events[2].deleted);
  // The coordinate outlives the point, so this write goes through, but the watch ended with the
  // deletion and the count must stay at 3.
  write([&](StoreWriter& w) { return w.putRowAt(coordT, coord1, {5.0}).map([](bool) {}); });
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(StoreLinksTest, aListWatchFiresOnSubscriptionAndForItemsAndTheirLinks) {
  fill();
  auto watch = StoreWatch::list(store, pointsT, QStringLiteral("P"));
  int fired = 0;
  QObject::connect(watch.get(), &StoreWatch::fired, [&] { ++fired; });
  // Unlike a record watch, a list watch fires once with no write at all, so the counts below start
  // from 1.
  ASSERT_TRUE(test::waitUntil([&] { return fired == 1; }));
  // A coordinate of a listed point.
  write([&](StoreWriter& w) { return w.putRowAt(coordT, coord2, {3.0}).map([](bool) {}); });
  ASSERT_TRUE(test::waitUntil([&] { return fired == 2; }));
  // A point added to the list.
  write([&](StoreWriter& w) -> StoreResult<void> {
    if (auto p = w.putRow(pointT, {QStringLiteral("c"), QStringLiteral("C"), QVariant()}); !p) {
      return p;
    }
    // The new point and the longer list are in one write and make one event, so the count goes to
    // 3 and not 4.
    return w.setList(pointsT, QStringLiteral("P"),
                     {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  });
  ASSERT_TRUE(test::waitUntil([&] { return fired == 3; }));
  // A point that is not listed, and another project's list.
  write([&](StoreWriter& w) -> StoreResult<void> {
    if (auto p = w.putRow(pointT, {QStringLiteral("d"), QStringLiteral("D"), QVariant()}); !p) {
      return p;
    }
    // Q has no project row, yet its list can be set; neither this nor point d may wake the watch
    // on P.
    return w.setList(pointsT, QStringLiteral("Q"), {QStringLiteral("d")});
  });
  // The new point's name.
  write([&](StoreWriter& w) {
    // Point c joined the list after the watch began, so this shows that the set of followed items
    // is kept up to date.
    return w.putRow(pointT, {QStringLiteral("c"), QStringLiteral("C2"), QVariant()});
  });
  ASSERT_TRUE(test::waitUntil([&] { return fired == 4; }));
  QCoreApplication::processEvents();
  // An event from the write for Q would have made this 5.
  EXPECT_EQ(fired, 4);
}

TEST_F(StoreLinksTest, twoHandlesOfOneFileShareWritesAndCollectionSignals) {
  auto other = ObjectStore::open(dir.filePath(QStringLiteral("links.db")), Schemas().store);
  ASSERT_TRUE(other);
  // Both watches are set up before fill(), which writes through store alone; its single write
  // covers several tables but must fire each watch once.
  auto mine = StoreWatch::collection(store, projectT);
  auto theirs = StoreWatch::collection(*other, projectT);
  int a = 0;
  int b = 0;
  QObject::connect(mine.get(), &StoreWatch::fired, [&] { ++a; });
  QObject::connect(theirs.get(), &StoreWatch::fired, [&] { ++b; });
  fill();
  ASSERT_TRUE(test::waitUntil([&] { return a == 1 && b == 1; }));
  auto seen = (*other)->findRow(projectT, QStringLiteral("P"));
  ASSERT_TRUE(seen && *seen);
}

}  // namespace
}  // namespace veyrun
