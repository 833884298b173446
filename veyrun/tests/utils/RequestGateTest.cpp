/*
 * Checks a gate that admits one request at a time and hands out a movable pass for it. The gate is
 * busy while that pass lives and opens when the pass is destroyed, whether by a normal scope end
 * or by stack unwinding.
 */
#include "utils/RequestGate.h"

#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

TEST(RequestGateTest, aPassKeepsTheKindOutUntilItGoesOnEveryPathAThrowIncluded) {
  RequestGate gate;
  {
    const auto pass = gate.tryEnter();
    ASSERT_TRUE(pass.has_value());
    EXPECT_TRUE(gate.isBusy());
    EXPECT_FALSE(gate.tryEnter().has_value()) << "a second request of the kind is skipped";
  }
  EXPECT_FALSE(gate.isBusy());
  try {
    const auto pass = gate.tryEnter();
    ASSERT_TRUE(pass.has_value());
    throw std::runtime_error("the request failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(gate.isBusy()) << "a request that threw left the gate";
  EXPECT_TRUE(gate.tryEnter().has_value());
}

TEST(RequestGateTest, aPassMayOutliveItsGateAndMovesWithoutLeavingTwice) {
  std::optional<RequestGate::Pass> kept;
  {
    RequestGate gate;
    auto pass = gate.tryEnter();
    ASSERT_TRUE(pass.has_value());
    kept.emplace(std::move(*pass));
    // Destroys the moved-from pass first. If it still counted as the holder, the gate would open
    // here although kept has the pass.
    pass.reset();
    EXPECT_TRUE(gate.isBusy()) << "the moved pass still holds the gate";
  }
  kept.reset();  // its gate is gone: nothing to touch
  SUCCEED();
}

}  // namespace
}  // namespace veyrun
