/*
 * Checks the short texts the home page shows for the scanner's work state, its mapping state and
 * byte counts. Each group has a row type, a parameterised fixture and a table of inputs with the
 * exact text expected, so a new case is just a new row. The two state texts also take an empty
 * optional, which has to give "--".
 */
#include "ui/home/HomePageTexts.h"

#include <gtest/gtest.h>

namespace veyrun {
namespace {

// Only the second argument, the command code, varies; all the others are zero, so the text can
// depend on nothing else.
SlamGen2Status withCommandCode(quint64 command) {
  return SlamGen2Status(0, command, 0, 0, 0, 0, 0, 0, 0);
}

// The other fields keep their defaults, as only the state number matters to these rows.
MappingStatus withState(qint64 state) {
  MappingStatus status;
  status.state = state;
  return status;
}

struct WorkRow {
  const char* name;
  std::optional<SlamGen2Status> status;
  QString shown;
};

class WorkStateTextTest : public ::testing::TestWithParam<WorkRow> {};

TEST_P(WorkStateTextTest, ReadsBitThreeOfTheCommandCode) {
  EXPECT_EQ(HomePageTexts::workState(GetParam().status), GetParam().shown);
}

// The mask for bit three is 0x8. 0xF7 is 1111 0111 in binary, the whole low byte without that bit,
// and must stay "Idle"; 0x8018 has bits 15, 4 and 3 set and must give "Running".
INSTANTIATE_TEST_SUITE_P(Rows, WorkStateTextTest,
                         ::testing::Values(WorkRow{"none", std::nullopt, "--"},
                                           WorkRow{"zero", withCommandCode(0), "Idle"},
                                           WorkRow{"bitThree", withCommandCode(0x8), "Running"},
                                           WorkRow{"otherBitsOnly", withCommandCode(0xF7), "Idle"},
                                           WorkRow{"bitThreeAmongOthers", withCommandCode(0x8018),
                                                   "Running"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MappingRow {
  const char* name;
  std::optional<MappingStatus> status;
  QString shown;
};

class MappingStateTextTest : public ::testing::TestWithParam<MappingRow> {};

TEST_P(MappingStateTextTest, NamesTheState) {
  EXPECT_EQ(HomePageTexts::mappingState(GetParam().status), GetParam().shown);
}

// The known states are 1 to 6 and 100, with a gap between them. The last three rows lie just
// outside: 7, 0 and -1 all fall back to the same text, so 0 does not count as idle.
INSTANTIATE_TEST_SUITE_P(Rows, MappingStateTextTest,
                         ::testing::Values(MappingRow{"none", std::nullopt, "--"},
                                           MappingRow{"idle", withState(1), "Idle"},
                                           MappingRow{"init", withState(2), "Initializing"},
                                           MappingRow{"mapping", withState(3), "Mapping"},
                                           MappingRow{"optimizing", withState(4), "Optimizing"},
                                           MappingRow{"saving", withState(5), "Saving"},
                                           MappingRow{"finished", withState(6), "Finished"},
                                           MappingRow{"error", withState(100), "Error"},
                                           MappingRow{"seven", withState(7), "未知"},
                                           MappingRow{"zero", withState(0), "未知"},
                                           MappingRow{"negative", withState(-1), "未知"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BytesRow {
  const char* name;
  qint64 bytes;
  QString shown;
};

class PaddedBytesTest : public ::testing::TestWithParam<BytesRow> {};

// Shorter texts are filled with spaces on the left: 1536 bytes are 1.50 KB, seven characters, so
// three spaces come first.
TEST_P(PaddedBytesTest, RightAlignsToTenCharacters) {
  EXPECT_EQ(HomePageTexts::paddedBytes(GetParam().bytes), GetParam().shown);
}

// Zero is shown without decimals, while 1023 bytes become "1023.00 B" and stay below the step to
// KB at 1024. The last row fills all ten characters and gets no space; its LL suffix makes the
// product 64 bits wide, as it would overflow an int.
INSTANTIATE_TEST_SUITE_P(Rows, PaddedBytesTest,
                         ::testing::Values(BytesRow{"nothing", 0, "       0 B"},
                                           BytesRow{"kilobytes", 1536, "   1.50 KB"},
                                           BytesRow{"bytes", 1023, " 1023.00 B"},
                                           BytesRow{"megabytes", 5 * 1024 * 1024, "   5.00 MB"},
                                           BytesRow{"fullWidth", 1023LL * 1024 * 1024 * 1024,
                                                    "1023.00 GB"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veyrun
