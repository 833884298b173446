/*
 * Runs the model behind the receiver's raw line view over the receiver simulator and checks which
 * lines it keeps, hides and follows. Where a receiver is needed, a test connects the simulator,
 * opens a view with its own bloc on the shared repository, sends chunks and drains the event loop
 * before it looks at the rows. The world outlives the views, so a view can be closed and another
 * opened on the same connection.
 */
#include "kavo/ui/status/rtk_data/RtkDataModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "kavo/ui/status/ReceiverPagesWorld.h"

namespace kavo::test {
namespace {

using namespace std::chrono_literals;

class RtkDataModelTest : public ::testing::Test {
 protected:
  // Each view gets a bloc of its own and owns it, so dropping the view ends the bloc too.
  std::unique_ptr<RtkDataModel> openView() {
    return std::make_unique<RtkDataModel>(std::make_unique<RtkDataBloc>(world.receivers));
  }
  // Reads the texts through data() and TextRole, the way a QML delegate does, and not from the
  // bloc's state.
  QStringList rows(const RtkDataModel& model) {
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
      out.append(model.data(model.index(row), RtkDataModel::TextRole).toString());
    }
    return out;
  }

  ReceiverPagesWorld world;
};

// The view holds at most 999 lines: of 1200 chunks the first 1200 - 999 = 201 go, so row 0 is
// "chunk 202" (index 201 of the sent list) and row 998 is "chunk 1200".
TEST_F(RtkDataModelTest, aBurstOf1200ChunksLeavesTheNewest999InOrderByRowChangesOnly) {
  auto& simulator = world.connectReceiver();
  auto view = openView();
  QSignalSpy resets(view.get(), &QAbstractItemModel::modelReset);
  QSignalSpy inserted(view.get(), &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(view.get(), &QAbstractItemModel::rowsRemoved);
  QStringList sent;
  for (int n = 1; n <= 1200; ++n) {
    // Chunks are shown as the link cut them, line breaks and all.
    const QString chunk =
        n % 100 == 0 ? QStringLiteral("chunk %1\r\n").arg(n) : QStringLiteral("chunk %1").arg(n);
    sent.append(chunk);
    simulator.sendChunk(chunk);
  }
  world.drain();
  ASSERT_EQ(view->count(), 999);
  EXPECT_EQ(view->bloc().state().lines, sent.mid(201));
  EXPECT_EQ(rows(*view), sent.mid(201));
  EXPECT_EQ(view->line(998), QStringLiteral("chunk 1200\r\n"));
  // A reset would make an attached list rebuild all its rows, so each chunk must come as one
  // insertion and each dropped line as one removal.
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(inserted.count(), 1200);
  EXPECT_EQ(removed.count(), 201);
}

TEST_F(RtkDataModelTest, passwordsOfApnAndCasterRepliesShowAsStars) {
  auto& simulator = world.connectReceiver();
  auto view = openView();
  const QString apn =
      veyrun::emulator::ReceiverSimulator::sentence(QStringLiteral("OV,APN,0,internet,u,s3cret"));
  const QString caster = veyrun::emulator::ReceiverSimulator::sentence(
      QStringLiteral("OV,NTRIPMES,0,127.0.0.1,2101,MOUNT,user,s3cret"));
  simulator.sendChunk(apn + QStringLiteral("\r\n"));
  simulator.sendChunk(caster + QStringLiteral("\r\n"));
  world.drain();
  ASSERT_EQ(view->count(), 2);
  for (int row = 0; row < 2; ++row) {
    EXPECT_FALSE(view->line(row).contains(QStringLiteral("s3cret")))
        << view->line(row).toStdString();
    EXPECT_TRUE(view->line(row).contains(QStringLiteral("***"))) << view->line(row).toStdString();
  }
  // Only the password is starred out; the other fields stay readable.
  EXPECT_TRUE(view->line(0).contains(QStringLiteral("internet")));
}

TEST_F(RtkDataModelTest, aLongPressStopsFollowingNewLinesUntilItEnds) {
  auto& simulator = world.connectReceiver();
  auto view = openView();
  QSignalSpy scrolls(view.get(), &RtkDataModel::scrollToEnd);
  simulator.sendChunk(QStringLiteral("one"));
  world.drain();
  EXPECT_EQ(scrolls.count(), 1);
  view->longPressStarted();
  EXPECT_FALSE(view->autoScroll());
  simulator.sendChunk(QStringLiteral("two"));
  simulator.sendChunk(QStringLiteral("three"));
  world.drain();
  // Lines are still added during the press, only the scroll request is held back.
  EXPECT_EQ(scrolls.count(), 1);
  EXPECT_EQ(view->count(), 3);
  view->longPressEnded();
  EXPECT_TRUE(view->autoScroll());
  // Letting go does not scroll by itself; the next line to arrive does.
  EXPECT_EQ(scrolls.count(), 1);
  simulator.sendChunk(QStringLiteral("four"));
  world.drain();
  EXPECT_EQ(scrolls.count(), 2);
}

TEST_F(RtkDataModelTest, aNewViewStartsEmptyAndLinesWithoutAViewAreNotKept) {
  auto& simulator = world.connectReceiver();
  auto first = openView();
  simulator.sendChunk(QStringLiteral("seen"));
  world.drain();
  ASSERT_EQ(first->count(), 1);
  // Destroys the view and its bloc while the receiver stays connected, so the next chunk comes
  // with nobody keeping lines.
  first.reset();
  simulator.sendChunk(QStringLiteral("while closed"));
  world.drain();
  auto second = openView();
  EXPECT_EQ(second->count(), 0);
  simulator.sendChunk(QStringLiteral("after"));
  world.drain();
  EXPECT_EQ(rows(*second), QStringList{QStringLiteral("after")});
}

TEST_F(RtkDataModelTest, withoutAReceiverTheViewStaysEmpty) {
  auto view = openView();
  world.pass(200ms);
  EXPECT_EQ(view->count(), 0);
}

}  // namespace
}  // namespace kavo::test
