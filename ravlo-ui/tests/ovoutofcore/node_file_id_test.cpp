/*
 * Pins the ids drawn from the shared random engine to an exact value for a known seed, then checks
 * their form and uniqueness across threads.
 */
#include "ovoutofcore/node_file_id.h"

#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "UuidForm.h"

namespace {

using pcl::ovoutofcore::containerRandomEngine;
using pcl::ovoutofcore::containerRandomLock;
using pcl::ovoutofcore::newNodeFileId;

// The second word 22ae9ef6 gives bytes f6 9e ae 22, and the version digit turns ae into 4e;
// likewise the variant bits turn ee of the third word into ae.
TEST(NodeFileIdTest, TakesFourEngineWordsLeastSignificantByteFirst) {
  {
    const std::lock_guard lock(containerRandomLock);
    containerRandomEngine.seed(5489);
  }
  // The first outputs of MT19937 with its default seed: d091bb5c 22ae9ef6 e7e1faee d5c31f79.
  EXPECT_EQ(newNodeFileId(), "5cbb91d0-f69e-4e22-aefa-e1e7791fc3d5");
}

TEST(NodeFileIdTest, IdsAreVersionFourUuidsAndDifferFromThreads) {
  std::vector<std::vector<std::string>> drawn(4);
  std::vector<std::thread> threads;
  for (auto& ids : drawn) {
    // Each thread appends only to its own list, so the lists need no lock.
    threads.emplace_back([&ids] {
      for (int i = 0; i < 500; ++i) ids.push_back(newNodeFileId());
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::set<std::string> distinct;
  for (const auto& ids : drawn) {
    for (const std::string& id : ids) {
      EXPECT_TRUE(ravlo::test::isVersionFourUuid(id)) << id;
      distinct.insert(id);
    }
  }
  // 4 threads times 500 ids; a repeated id would leave the set smaller.
  EXPECT_EQ(distinct.size(), 2000u);
}

}  // namespace
