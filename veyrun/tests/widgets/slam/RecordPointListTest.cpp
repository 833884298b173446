/*
 * Checks which point a RecordPointList hands to its select and remove callbacks, and when it calls
 * neither. Callers pass a row, the list takes that row's index, and the first point carrying this
 * index is the one acted on.
 */
#include "widgets/slam/RecordPointList.h"

#include <vector>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

GcpParameter pointOf(qint64 index, const QString& name,
                     SlamRecordPointType type = SlamRecordPointType::control) {
  return {.recordPoint = {.name = name, .index = index, .time = std::nullopt, .type = type},
          .x = std::nullopt,
          .y = std::nullopt,
          .z = std::nullopt};
}

TEST(RecordPointListTest, aTapAndADeleteActOnTheFirstPointOfTheRowsIndex) {
  std::vector<QString> selected;
  std::vector<QString> removed;
  RecordPointList list(
      {pointOf(1, "first"), pointOf(2, "other", SlamRecordPointType::static_),
       pointOf(1, "second")},
      true, [&](const GcpParameter& p) { selected.push_back(p.recordPoint.name); },
      [&](const GcpParameter& p) { removed.push_back(p.recordPoint.name); });
  // Row 2 holds "second" with index 1, and the first point with index 1 is "first", so both
  // callbacks get "first".
  list.select(2);
  list.remove(2);
  list.select(1);
  // Rows outside the table, 7 and -1, are ignored.
  list.select(7);
  list.remove(-1);
  EXPECT_EQ(selected, (std::vector<QString>{"first", "other"}));
  EXPECT_EQ(removed, (std::vector<QString>{"first"}));
  EXPECT_EQ(list.data(list.index(1), RecordPointList::TypeRole).toString(), "static");
  EXPECT_EQ(list.data(list.index(1), RecordPointList::TypeCodeRole).toInt(), 2);
  EXPECT_EQ(list.data(list.index(2), RecordPointList::IndexRole).toString(), "1");
}

TEST(RecordPointListTest, aTableMadeWhileNotWorkingNeverRemoves) {
  int removed = 0;
  RecordPointList list({pointOf(0, "a")}, false, {}, [&](const GcpParameter&) { ++removed; });
  list.remove(0);
  // New rows do not make the table editable; that is settled at construction.
  list.updateRows({pointOf(0, "a"), pointOf(1, "b")});
  list.remove(1);
  EXPECT_EQ(removed, 0);
  EXPECT_FALSE(list.editable());
  EXPECT_EQ(list.rowCount(), 2);
  list.updateRows({});
  EXPECT_EQ(list.rowCount(), 0);
}

}  // namespace
}  // namespace veyrun
