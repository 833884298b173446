/*
 * Exercises the grid model through its public calls alone, without a view: cell text and column
 * layout, row checks, row removal, and taps with key presses. Each test builds its own grid from
 * the same two columns, so no state passes between tests. Signal spies are attached after the rows
 * are appended, so their counts cover just the actions under test.
 */
#include "kavo/ui/common/DataGridStateManager.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kavo {
namespace {

// The width of 40 lies below the grid's minimum, which lets the layout test see it raised to 60.
// The second column leaves frozen and enableRowChecked at their defaults, so there is one column
// of each kind.
std::vector<DataGridColumn> twoColumns() {
  return {{.field = QStringLiteral("name"),
           .title = QStringLiteral("Name"),
           .width = 120,
           .frozen = true,
           .enableRowChecked = true},
          {.field = QStringLiteral("h"), .title = QStringLiteral("H"), .width = 40}};
}

// Names carry the original position, so "P3" still identifies a row after others are removed.
QList<QVariantMap> rows(int count) {
  QList<QVariantMap> out;
  for (int i = 0; i < count; ++i) {
    out.append({{QStringLiteral("id"), QString::number(i)},
                {QStringLiteral("name"), QStringLiteral("P%1").arg(i)},
                {QStringLiteral("h"), 100.0 + i}});
  }
  return out;
}

TEST(DataGridStateManagerTest, cellsShowTheShortestNumberTextAndTheColumnsTheirLayout) {
  DataGridStateManager grid(twoColumns());
  grid.appendRows(rows(2));
  // The cell holds the double 100.0. The text has to keep one decimal, so a plain QString::number,
  // which gives "100", would fail here.
  EXPECT_EQ(grid.data(grid.index(0, 1), DataGridStateManager::TextRole).toString(), "100.0");
  EXPECT_EQ(grid.data(grid.index(1, 0), Qt::DisplayRole).toString(), "P1");
  EXPECT_EQ(grid.frozenCount(), 1);
  EXPECT_TRUE(grid.columnHasCheckBox(0));
  EXPECT_FALSE(grid.columnHasCheckBox(1));
  // No column is narrower than its minimum.
  EXPECT_EQ(grid.columnWidth(1), 60);
  EXPECT_EQ(grid.columnWidth(0), 120);
  // Text stays text: markup is not read.
  grid.appendRows({{{QStringLiteral("name"), QStringLiteral("<b>x</b>")}}});
  EXPECT_EQ(grid.cellText(2, QStringLiteral("name")), "<b>x</b>");
}

TEST(DataGridStateManagerTest, rowChecksAndCheckAllReportWhetherAnyRowIsChecked) {
  DataGridStateManager grid(twoColumns());
  grid.appendRows(rows(3));
  QSignalSpy checks(&grid, &DataGridStateManager::rowChecked);
  grid.setRowChecked(1, true);
  ASSERT_EQ(checks.size(), 1);
  EXPECT_TRUE(checks.last().at(0).toBool());
  EXPECT_EQ(grid.checkedIndexes(), QList<int>{1});
  grid.setRowChecked(1, false);
  EXPECT_FALSE(checks.last().at(0).toBool());
  grid.setAllChecked(true);
  EXPECT_TRUE(grid.allChecked());
  EXPECT_EQ(grid.checkedRows().size(), 3);
  // Two of the three rows stay checked, so the two queries below must give different answers.
  grid.setRowChecked(0, false);
  EXPECT_FALSE(grid.allChecked());
  EXPECT_TRUE(grid.hasCheckedRow());
  // Out-of-range rows change nothing.
  const auto before = checks.size();
  grid.setRowChecked(7, true);
  EXPECT_EQ(checks.size(), before);
}

TEST(DataGridStateManagerTest, removingGivenRowsKeepsTheOthersInOrder) {
  DataGridStateManager grid(twoColumns());
  grid.appendRows(rows(4));
  grid.setRowChecked(0, true);
  grid.setRowChecked(2, true);
  // Both indexes, 0 and 2, refer to the list as it was before the call. Removing 0 first and then
  // index 2 of the shortened list would take P3 and leave P1 and P2.
  grid.removeRows(grid.checkedIndexes());
  ASSERT_EQ(grid.rowCount(), 2);
  EXPECT_EQ(grid.cellText(0, QStringLiteral("name")), "P1");
  EXPECT_EQ(grid.cellText(1, QStringLiteral("name")), "P3");
  EXPECT_FALSE(grid.hasCheckedRow());
  grid.removeRows({-1, 9});
  EXPECT_EQ(grid.rowCount(), 2);
  grid.removeAllRows();
  EXPECT_EQ(grid.rowCount(), 0);
  // An empty grid answers false, although "every row is checked" would hold trivially for no rows.
  EXPECT_FALSE(grid.allChecked());
}

TEST(DataGridStateManagerTest, aTapReportsTheRowAgainOnceTheCurrentCellIsCleared) {
  DataGridStateManager grid(twoColumns());
  grid.appendRows(rows(2));
  grid.setSelectingMode(DataGridStateManager::SelectingMode::row);
  QSignalSpy selected(&grid, &DataGridStateManager::selected);
  grid.tapCell(1, 0);
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected.last().at(0).toInt(), 1);
  EXPECT_EQ(grid.currentRow(), 1);
  grid.clearCurrentCell();
  EXPECT_EQ(grid.currentRow(), -1);
  // Another column of the same row: the clearing is what lets row 1 be reported a second time.
  grid.tapCell(1, 1);
  EXPECT_EQ(selected.size(), 2);
  // Without a selecting mode no cell becomes current, but the tap is still told.
  grid.clearCurrentCell();
  grid.setSelectingMode(DataGridStateManager::SelectingMode::none);
  grid.tapCell(0, 0);
  EXPECT_EQ(grid.currentRow(), -1);
  EXPECT_EQ(selected.size(), 3);
  QSignalSpy keys(&grid, &DataGridStateManager::keyPressed);
  grid.pressKey(Qt::Key_Escape);
  ASSERT_EQ(keys.size(), 1);
  EXPECT_EQ(keys.last().at(0).toInt(), int(Qt::Key_Escape));
}

}  // namespace
}  // namespace kavo
