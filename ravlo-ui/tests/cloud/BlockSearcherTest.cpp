/*
 * Exercises the block search from its cell layout up to concurrent use. The first tests check pure
 * helpers: the grid of search cells, the leaf size per distance and the range of coordinates the
 * octree takes. One test drives a SearchBlock directly to show how a lease on its points holds
 * back insertion. The fixture tests run a whole BlockSearcher, where AddCloud collects pending
 * points, an asynchronous insertion moves them into the block once more than 20000 wait, and
 * Search fills one slot per cell. Because insertion runs in the background, tests wait before
 * reading sizes and lock a slot's mutex before reading its cloud.
 */
#include "cloud/BlockSearcher.h"
#include "cloud/SearchBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "DataCloudFixtures.h"
#include "support/StdoutCapture.h"

namespace ravlo {
namespace {

using testing::eventually;
using testing::gridCloud;
using testing::StdoutCapture;

// One requested search size with the number of cells it gives; first is the offset of the nearest
// cell from the centre, not an absolute position.
struct CellsRow {
  const char* name;
  float size;
  std::size_t cells;
  std::array<float, 2> first;
};

class SearchCellsTest : public ::testing::TestWithParam<CellsRow> {};

TEST_P(SearchCellsTest, GridAroundTheCentreNearestFirst) {
  const std::array<float, 4> center{100.0f, 200.0f, 7.0f, 1.0f};
  const auto cells = BlockSearcher::MakeSearchCells(center, GetParam().size);
  ASSERT_EQ(cells.size(), GetParam().cells);
  EXPECT_FLOAT_EQ(cells[0][0], center[0] + GetParam().first[0]);
  EXPECT_FLOAT_EQ(cells[0][1], center[1] + GetParam().first[1]);
  for (std::size_t i = 1; i < cells.size(); ++i) {
    const auto d = [&](std::size_t k) {
      return std::hypot(cells[k][0] - center[0], cells[k][1] - center[1]);
    };
    // The order is by distance in x and y alone. The small tolerance absorbs float rounding
    // between cells that lie equally far from the centre.
    EXPECT_LE(d(i - 1), d(i) + 1e-4f) << "cell " << i;
  }
  for (const auto& cell : cells) {
    // Cells spread in x and y only, so height and the fourth component come through from the
    // centre unchanged.
    EXPECT_EQ(cell[2], 7.0f);
    EXPECT_EQ(cell[3], 1.0f);
  }
}

// Cells stand 20 apart: size 20 gives one, 30 gives 2 x 2 and 120 gives 6 x 6 = 36. With six per
// side, four cells are equally near the centre, and the row pins (-10, -10) as the one that comes
// first.
INSTANTIATE_TEST_SUITE_P(Rows, SearchCellsTest,
                         ::testing::Values(CellsRow{"oneCell", 20.0f, 1, {0.0f, 0.0f}},
                                           CellsRow{"twoByTwo", 30.0f, 4, {-5.0f, -5.0f}},
                                           CellsRow{"sixBySix", 120.0f, 36, {-10.0f, -10.0f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SearchCellsTest, ThirtyGivesCentresAtMinusFiveAndPlusFifteen) {
  const auto cells = BlockSearcher::MakeSearchCells({0.0f, 0.0f, 0.0f, 1.0f}, 30.0f);
  std::vector<std::pair<float, float>> xy;
  for (const auto& c : cells) {
    xy.emplace_back(c[0], c[1]);
  }
  // Cells arrive nearest first, so sorting by coordinates lets the set of centres be compared
  // without depending on that order.
  std::sort(xy.begin(), xy.end());
  EXPECT_EQ(xy, (std::vector<std::pair<float, float>>{
                    {-5.0f, -5.0f}, {-5.0f, 15.0f}, {15.0f, -5.0f}, {15.0f, 15.0f}}));
}

struct LeafRow {
  float focal;
  float expected;
};

class CellLeafTest : public ::testing::TestWithParam<LeafRow> {};

TEST_P(CellLeafTest, GrowsWithDistanceWithinBounds) {
  EXPECT_FLOAT_EQ(BlockSearcher::cellLeaf(GetParam().focal, 0.25f), GetParam().expected);
}

// Distance 150 falls between the bounds, 10 ends on the lower bound of 0.05 and 2000 on the upper
// bound of 1.5.
INSTANTIATE_TEST_SUITE_P(Rows, CellLeafTest,
                         ::testing::Values(LeafRow{150.0f, 0.1875f}, LeafRow{10.0f, 0.05f},
                                           LeafRow{2000.0f, 1.5f}));

TEST(SearchBlockTest, LeasedPointsStayWhileInsertionsWaitAndSearchesGoOn) {
  SearchBlock block(100000);
  (void)block.AddPoints(*gridCloud(201, 100, 0.1f));
  // Insertion runs in the background, so the size of 201 * 100 = 20100 can be relied on only after
  // this wait.
  block.WaitForInsertion();
  ASSERT_EQ(block.size(), 20100u);
  {
    // While the lease lives, its holder may keep using the leased points: the second batch has to
    // wait, so neither their number nor the address of their buffer may change.
    const SearchBlock::PointsLease lease(block);
    const Point* first = lease.points()->points.data();
    (void)block.AddPoints(*gridCloud(201, 100, 0.1f, 0.0f, 0.0f, 50.0f));
    ASSERT_TRUE(block.isInserting());
    // Gives an insertion that ignored the lease time to finish, which the checks below would then
    // notice.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(block.isInserting());
    EXPECT_EQ(block.size(), 20100u);
    EXPECT_EQ(lease.points()->points.size(), 20100u);
    EXPECT_EQ(lease.points()->points.data(), first);
    {
      // Trying the lock instead of blocking on it turns an insertion that held the mutex while
      // waiting into a failed check; a plain lock would hang here, since this thread also holds
      // the lease.
      const std::unique_lock lock(block.m_mtx, std::try_to_lock);
      ASSERT_TRUE(lock.owns_lock());
      // The grid reaches at most about 11.2 from (10, 5), so radius 15 takes in each of its
      // points.
      EXPECT_EQ(block.SearchColumn({10.0f, 5.0f, 0.0f, 1.0f}, 15.0f)->points.size(), 20100u);
    }
  }
  // This wait has to come after the lease's scope, because the insertion cannot finish while the
  // lease is held.
  block.WaitForInsertion();
  EXPECT_EQ(block.size(), 40200u);
  const std::lock_guard lock(block.m_mtx);
  // The first layer lies 50 below the query and is still found with radius 15, so the radius
  // limits x and y but not height.
  EXPECT_EQ(block.SearchColumn({10.0f, 5.0f, 50.0f, 1.0f}, 15.0f)->points.size(), 40200u);
}

class BlockSearcherTest : public ::testing::Test {
 protected:
  // Adds the cloud and waits until its batch is in the octree.
  void addInserted(const CloudPtr& cloud) {
    // Read before the add, so that growth can be recognised. The cloud and the points already
    // pending must together exceed 20000, or the size never grows and the wait runs into its
    // time-out.
    const std::size_t before = searcher.currentBlockSize();
    searcher.AddCloud(cloud);
    ASSERT_TRUE(eventually([&] { return searcher.currentBlockSize() > before; }));
    searcher.waitForInsertions();
  }
  std::size_t slotSize(std::size_t i) {
    const std::lock_guard lock(searcher.m_vecSlots[i]->mtx);
    return searcher.m_vecSlots[i]->cloud->points.size();
  }
  BlockSearcher searcher;
};

// The first cloud has exactly 20000 points, which is not yet enough. One more point starts the
// insertion, and the resulting size of 20001 shows that both clouds went in together.
TEST_F(BlockSearcherTest, InsertionStartsOnlyPastTwentyThousandPendingPoints) {
  searcher.AddCloud(gridCloud(200, 100, 0.1f));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  searcher.waitForInsertions();
  EXPECT_EQ(searcher.currentBlockSize(), 0u);
  searcher.AddCloud(gridCloud(1, 1, 0.1f, 500.0f));
  EXPECT_TRUE(eventually([&] { return searcher.currentBlockSize() == 20001u; }));
}

TEST_F(BlockSearcherTest, SearchFillsColumnsAndEmptiesTheRest) {
  // Two layers, 499 and 501 above the look-at height, in the look-at cell only.
  CloudPtr cloud = gridCloud(100, 100, 0.1f, -5.0f, -5.0f, 499.0f);
  const CloudPtr high = gridCloud(101, 100, 0.1f, -5.0f, -5.0f, 501.0f);
  cloud->points.insert(cloud->points.end(), high->points.begin(), high->points.end());
  // PCL expects width times height to equal the number of points, so appending points by hand
  // means setting the width again.
  cloud->width = static_cast<std::uint32_t>(cloud->points.size());
  addInserted(cloud);
  // This short distance gives the smallest leaf, 0.05, which is finer than the grid and therefore
  // merges no points.
  searcher.m_fFocalDistance = 10.0f;
  StdoutCapture capture;
  ASSERT_TRUE(searcher.Search({0.0f, 0.0f, 0.0f, 1.0f}, 30.0f));
  EXPECT_NE(capture.stop().find("CRavloSearcher::Search, effectSize = 4\n"), std::string::npos);
  std::size_t filled = 0;
  // Size 30 gives 2 x 2 cells, hence slots 0 to 3. Only points at 499 may turn up, so the height
  // cut lies between 499 and 501 above the look-at point.
  for (std::size_t i = 0; i < 4; ++i) {
    const std::lock_guard lock(searcher.m_vecSlots[i]->mtx);
    for (const Point& p : searcher.m_vecSlots[i]->cloud->points) {
      EXPECT_FLOAT_EQ(p.z, 499.0f);
    }
    filled += searcher.m_vecSlots[i]->cloud->points.size();
  }
  // Leaf 0.05 keeps every point of a 0.1 grid, all of them in the cell at (-5, -5).
  EXPECT_EQ(filled, 10000u);
  // Slots without a cell are emptied and still flagged as updated.
  for (std::size_t i = 4; i < CRavloSearcher::slotCount; ++i) {
    EXPECT_EQ(slotSize(i), 0u) << i;
    EXPECT_TRUE(searcher.m_vecSlots[i]->bUpdated) << i;
  }
}

TEST_F(BlockSearcherTest, SearchSizeIsClamped) {
  // Size 10 ends up with the single cell of size 20, and 200 with the 36 cells of size 120. The
  // newline in the expected text keeps "= 1" from matching a longer number.
  for (const auto& [size, expected] : {std::pair{10.0f, "= 1\n"}, std::pair{200.0f, "= 36\n"}}) {
    StdoutCapture capture;
    ASSERT_TRUE(searcher.Search({0.0f, 0.0f, 0.0f, 1.0f}, size));
    EXPECT_NE(capture.stop().find(std::string("effectSize ") + expected), std::string::npos)
        << size;
  }
}

TEST_F(BlockSearcherTest, BlockPastThresholdIsEmptiedWithoutCachePath) {
  addInserted(gridCloud(201, 100, 0.1f));
  ASSERT_EQ(searcher.currentBlockSize(), 20100u);
  // A block holding exactly the threshold is left alone; with 20099 below, the same 20100 points
  // are past it.
  searcher.m_nBuildThreshold = 20100;
  {
    StdoutCapture capture;
    searcher.AddCloud(gridCloud(1, 1, 1.0f));
    EXPECT_EQ(capture.stop().find("Error: Cache path unset!"), std::string::npos);
  }
  searcher.m_nBuildThreshold = 20099;
  StdoutCapture capture;
  searcher.AddCloud(gridCloud(1, 1, 1.0f));
  EXPECT_NE(capture.stop().find("Error: Cache path unset!\n"), std::string::npos);
  EXPECT_EQ(searcher.currentBlockSize(), 0u);
}

TEST_F(BlockSearcherTest, ClearAllEmptiesBlocksPendingPointsAndSlots) {
  addInserted(gridCloud(150, 150, 0.1f, -7.0f, -7.0f));
  ASSERT_TRUE(searcher.Search({0.0f, 0.0f, 0.0f, 1.0f}, 20.0f));
  ASSERT_GT(slotSize(0), 0u);
  searcher.AddCloud(gridCloud(10, 10, 0.1f));
  searcher.ClearAll();
  EXPECT_EQ(slotSize(0), 0u);
  EXPECT_EQ(searcher.currentBlockSize(), 0u);
  // The 100 points that waited for insertion went with the clear.
  searcher.AddCloud(gridCloud(200, 100, 0.1f, 1000.0f));
  // Had the 100 cleared points stayed pending, 20100 would now wait and start an insertion; 20000
  // alone do not. The pause gives such an insertion time to show.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  searcher.waitForInsertions();
  EXPECT_EQ(searcher.currentBlockSize(), 0u);
}

TEST_F(BlockSearcherTest, PointsWithoutPositionAreSkipped) {
  CloudPtr cloud = gridCloud(201, 100, 0.1f);
  cloud->points[5].x = std::numeric_limits<float>::quiet_NaN();
  // PCL's marker for clouds that may hold points with non-finite coordinates.
  cloud->is_dense = false;
  addInserted(cloud);
  EXPECT_EQ(searcher.currentBlockSize(), 20099u);
  EXPECT_TRUE(searcher.Search({10.0f, 5.0f, 0.0f, 1.0f}, 20.0f));
}

TEST_F(BlockSearcherTest, PointsBeyondTheOctreesRangeAreLeftOutAndCountedOnce) {
  CloudPtr cloud = gridCloud(201, 100, 0.1f);
  const float limit = SearchBlock::representableLimit;
  // The first three points are left out: two too far away, one with a NaN height. The fourth sits
  // exactly on the limit on each axis and is kept, so 20100 + 1 = 20101 points go in out of 20104.
  for (const auto& [x, y, z] : std::vector<std::array<float, 3>>{{4.3e9f, 0.0f, 0.0f},
                                                                 {0.0f, -5.0e9f, 0.0f},
                                                                 {1.0f, 1.0f, std::nanf("")},
                                                                 {limit, -limit, limit}}) {
    Point p;
    p.x = x;
    p.y = y;
    p.z = z;
    cloud->points.push_back(p);
  }
  cloud->width = static_cast<std::uint32_t>(cloud->points.size());
  cloud->is_dense = false;
  StdoutCapture capture;
  addInserted(cloud);
  EXPECT_EQ(searcher.currentBlockSize(), 20101u);
  EXPECT_TRUE(searcher.Search({10.0f, 5.0f, 0.0f, 1.0f}, 20.0f));
  // Past the threshold the cloud goes into both blocks; it is still counted once.
  searcher.m_nBuildThreshold = 100;
  searcher.AddCloud(cloud);
  searcher.waitForInsertions();
  const std::string log = capture.stop();
  const std::string line =
      "search block: left out 3 of 20104 points without a finite position within +-16777216\n";
  // Two adds give the line twice. A third occurrence would mean that the second add was counted
  // once per block.
  const std::size_t first = log.find(line);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find(line, first + 1), std::string::npos) << log;
  EXPECT_EQ(log.find(line, log.find(line, first + 1) + 1), std::string::npos) << log;
}

struct RangeRow {
  const char* name;
  float value;
  bool kept;
};

class RepresentableRangeTest : public ::testing::TestWithParam<RangeRow> {};

TEST_P(RepresentableRangeTest, HoldsOnEveryAxis) {
  for (std::size_t axis = 0; axis < 3; ++axis) {
    Point p;
    p.x = 1.0f;
    p.y = 2.0f;
    p.z = 3.0f;
    // PCL lays data over x, y and z, so the index picks the axis to overwrite while the other two
    // stay in range.
    p.data[axis] = GetParam().value;
    EXPECT_EQ(SearchBlock::isRepresentable(p), GetParam().kept) << "axis " << axis;
  }
}

constexpr float rangeLimit = SearchBlock::representableLimit;

// Above 16777216, which is 2 to the 24th, neighbouring floats are 2 apart, so 16777218 is the
// first value beyond the limit. NaN and infinity count as out of range too.
INSTANTIATE_TEST_SUITE_P(
    Rows, RepresentableRangeTest,
    ::testing::Values(RangeRow{"zero", 0.0f, true}, RangeRow{"atLimit", rangeLimit, true},
                      RangeRow{"atNegativeLimit", -rangeLimit, true},
                      RangeRow{"justBeyond", 16777218.0f, false},
                      RangeRow{"justBelowNegative", -16777218.0f, false},
                      RangeRow{"farOut", 4.3e9f, false},
                      RangeRow{"notANumber", std::numeric_limits<float>::quiet_NaN(), false},
                      RangeRow{"infinite", -std::numeric_limits<float>::infinity(), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlockSearcherTest, ClearSearchAndAddFromSeveralThreads) {
  std::atomic<bool> stop{false};
  std::jthread adder([&] {
    for (int i = 0; !stop; ++i) {
      // Each cloud has 5000 points, so the fifth one after a clear takes the pending count past
      // 20000 and starts an insertion.
      searcher.AddCloud(gridCloud(100, 50, 0.2f, static_cast<float>(i % 7)));
      // About the feed's pace: a batch per few passes, not an unbounded backlog.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  std::jthread viewer([&] {
    while (!stop) {
      (void)searcher.Search({5.0f, 5.0f, 0.0f, 1.0f}, 60.0f);
    }
  });
  for (int i = 0; i < 10; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    searcher.ClearAll();
  }
  // Both threads must have ended before the last clear; an add or search running after it could
  // fill the block or the slots again.
  stop = true;
  adder.join();
  viewer.join();
  searcher.ClearAll();
  for (std::size_t i = 0; i < CRavloSearcher::slotCount; ++i) {
    EXPECT_EQ(slotSize(i), 0u);
  }
  EXPECT_EQ(searcher.currentBlockSize(), 0u);
}

}  // namespace
}  // namespace ravlo
