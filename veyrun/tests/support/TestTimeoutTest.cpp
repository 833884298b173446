// The tests' blocking await: it hands back what a task threw, and gives up on one that never ends.
#include "support/TestTimeout.h"

#include <chrono>
#include <memory>
#include <stdexcept>

#include <QObject>

#include <gtest/gtest.h>

#include "utils/OwnedTask.h"
#include "utils/SignalWait.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

class PeerScreen final : public QObject, public TaskOwner {
 public:
  OwnedTask<int> answerOf(QObject& peer) {
    const auto answer = co_await nextSignal(&peer, &QObject::objectNameChanged);
    co_return answer ? static_cast<int>(answer->size()) : -1;
  }
};

QCoro::Task<int> viaQCoro(OwnedTask<int> task) {
  co_return co_await std::move(task);
}

QCoro::Task<> neverAnswered(QObject& peer) {
  co_await nextSignal(&peer, &QObject::objectNameChanged);
}

TEST(TestTimeoutTest, aTaskThatThrowsHandsItsExceptionToTheTest) {
  QObject peer;
  auto screen = std::make_unique<PeerScreen>();
  QCoro::Task<int> waiting = viaQCoro(screen->answerOf(peer));
  screen.reset();
  peer.setObjectName(QStringLiteral("late"));
  EXPECT_THROW(test::await(std::move(waiting)), OwnerGone);

  PeerScreen live;
  QCoro::Task<int> answered = viaQCoro(live.answerOf(peer));
  peer.setObjectName(QStringLiteral("four"));
  EXPECT_EQ(test::await(std::move(answered)), 4);
}

TEST(TestTimeoutTest, aTaskThatNeverEndsFailsTheWaitAtItsLimit) {
  auto peer = std::make_unique<QObject>();
  QCoro::Task<> waiting = neverAnswered(*peer);
  EXPECT_THROW(test::await(std::move(waiting), 200ms), std::runtime_error);
  // The task ran on detached; its peer's end lets it finish.
  peer.reset();
  EXPECT_TRUE(test::turnTheLoop());
}

}  // namespace
}  // namespace veyrun
