/*
 * Pins down the texts a project card shows and the rules of selecting several cards, without a
 * window, store or cloud. The text functions are called directly with edge values; the selection
 * controller is driven through enter, toggle, select all and exit.
 */
#include "ui/projectList/ProjectTexts.h"

#include <gtest/gtest.h>

#include "generated/l10n/MessageSeam.h"
#include "ui/projectList/MultiProjectSelectController.h"

namespace veyrun {
namespace {

TEST(ProjectTextsTest, aCardsTitleIsTheNameElseTheShortFormOfItsId) {
  struct Case {
    const char* projectId;
    std::optional<QString> name;
    const char* title;
  };
  // The short form is what follows the last dash, less its first six characters if it is longer
  // than six: a1b2c3d4e5f6 gives d4e5f6, abcdefg only g. An empty name counts as none.
  const Case cases[] = {
      {"aaaaaaaa-1111-2222-3333-a1b2c3d4e5f6", std::nullopt, "d4e5f6"},
      {"aaaaaaaa-1111-2222-3333-a1b2c3d4e5f6", QString(), "d4e5f6"},
      {"aaaaaaaa-1111-2222-3333-a1b2c3d4e5f6", QString("hall"), "hall"},
      // A last part of six characters or fewer is kept whole.
      {"cloud-ab12", std::nullopt, "ab12"},
      {"cloud-abcdef", std::nullopt, "abcdef"},
      {"cloud-abcdefg", std::nullopt, "g"},
      {"noDashAtAll", std::nullopt, "noDashAtAll"},
      {"ends-with-", std::nullopt, ""},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(projectTexts::cardTitle(each.projectId, each.name).toStdString(), each.title)
        << each.projectId;
  }
}

TEST(ProjectTextsTest, sizesAndTimesShowAsTheCardWritesThem) {
  l10n::installMessageSeam({}, {});
  EXPECT_EQ(projectTexts::sizeText(1536).toStdString(), "Size: 1.50 KB");
  EXPECT_EQ(projectTexts::sizeText(0).toStdString(), "Size: 0 B");
  EXPECT_EQ(projectTexts::sizeText(std::nullopt).toStdString(), "Size: 0 B");
  EXPECT_EQ(projectTexts::cardTimeText("2024-05-01 02:00:00").toStdString(), "2024-05-01 10:00:00");
  // Adding eight hours carries over midnight into the next day and year.
  EXPECT_EQ(projectTexts::cardTimeText("2024-12-31 20:30:00").toStdString(), "2025-01-01 04:30:00");
  // An unreadable time gives an empty text instead of an error.
  EXPECT_EQ(projectTexts::cardTimeText("not a time").toStdString(), "");
}

TEST(MultiProjectSelectControllerTest, selectingEveryCardSetsSelectAllAndSelectAllTwiceClears) {
  MultiProjectSelectController select;
  select.setTotal(3);
  select.enter();
  EXPECT_TRUE(select.isSelecting());
  for (const char* id : {"a", "b"}) select.toggle(id);
  EXPECT_FALSE(select.isAllSelected());
  select.toggle("c");
  EXPECT_TRUE(select.isAllSelected());
  select.toggle("b");
  EXPECT_FALSE(select.isAllSelected());
  // The ids stay in the order they were ticked.
  EXPECT_EQ(select.selectedIds(), (QStringList{"a", "c"}));
  EXPECT_TRUE(select.isChecked("a"));
  EXPECT_FALSE(select.isChecked("b"));

  // With a part selected this fills the selection up to all three; called again when full, it
  // empties it.
  select.toggleSelectAll({"a", "b", "c"});
  EXPECT_TRUE(select.isAllSelected());
  EXPECT_EQ(select.selectedCount(), 3);
  select.toggleSelectAll({"a", "b", "c"});
  EXPECT_FALSE(select.isAllSelected());
  EXPECT_TRUE(select.selectedIds().isEmpty());

  select.toggle("a");
  select.exit();
  EXPECT_FALSE(select.isSelecting());
  EXPECT_TRUE(select.selectedIds().isEmpty());
}

}  // namespace
}  // namespace veyrun
