/*
 * Checks how a pair of projection texts becomes the four-line RTK config: a marker, the source
 * text, the target text and one line of JSON.
 */
#include "slam/src/rtk/RtkProjectionConfig.h"

#include <gtest/gtest.h>

namespace veyrun {
namespace {

TEST(RtkProjectionConfig, configStringIsTheMarkerBothTextsAndTheJsonWithoutALineEnd) {
  const RtkProjectionConfig config{ProjText{"N1", "T1"}, ProjText{"N\"2", "T2"}};
  EXPECT_EQ(config.toConfigString().value(),
            QByteArray("RTK\nT1\nT2\n{\"sourceProjText\":{\"name\":\"N1\",\"text\":\"T1\"},"
                       "\"targetProjText\":{\"name\":\"N\\\"2\",\"text\":\"T2\"}}"));
}

// Each text takes one line of the config, so a line feed or carriage return in it would shift the
// lines after it. toJson has no such limit and writes a missing side as null.
TEST(RtkProjectionConfig, aMissingSideOrALineBreakInATextIsRefused) {
  const std::vector<RtkProjectionConfig> rows{{ProjText{"N1", "T1"}, std::nullopt},
                                              {std::nullopt, ProjText{"N2", "T2"}},
                                              {ProjText{"N1", "T1\nT"}, ProjText{"N2", "T2"}},
                                              {ProjText{"N1", "T1"}, ProjText{"N2", "T2\r"}}};
  for (const auto& row : rows) EXPECT_FALSE(row.toConfigString()) << row.toJson().constData();
  EXPECT_EQ(rows[0].toJson(),
            QByteArray(R"({"sourceProjText":{"name":"N1","text":"T1"},"targetProjText":null})"));
}

// A side passed as nullopt means keep the old one, so copyWith cannot empty a side.
TEST(RtkProjectionConfig, copyWithReplacesOnlyTheGivenSide) {
  const RtkProjectionConfig both{ProjText{"A", "a"}, ProjText{"B", "b"}};
  const auto swapped = both.copyWith(std::nullopt, ProjText{"C", "c"});
  EXPECT_EQ(swapped.sourceProjText, both.sourceProjText);
  EXPECT_EQ(swapped.targetProjText->name, "C");
}

}  // namespace
}  // namespace veyrun
