/*
 * Scripts hand functions to a DeferredCalls object, and these tests check that they run later, in
 * order, and not at all once the object is gone. The fixture exposes the object to a QJSEngine as
 * "deferred"; scripts append to a global log array, which is read before and after deliverPosted()
 * sends the waiting events.
 */
#include "widgets/DeferredCalls.h"

#include <memory>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QJSEngine>

namespace veyrun {
namespace {

// The calls go out as posted events; sending them is the whole wait.
class DeferredCallsTest : public ::testing::Test {
 protected:
  DeferredCallsTest() {
    // The unique_ptr owns this object. Without CppOwnership the engine could take a parentless
    // QObject as its own and delete it a second time.
    QJSEngine::setObjectOwnership(calls.get(), QJSEngine::CppOwnership);
    engine.globalObject().setProperty("deferred", engine.newQObject(calls.get()));
    run("var log = []");
  }

  QString run(const QString& script) {
    const QJSValue result = engine.evaluate(script);
    EXPECT_FALSE(result.isError()) << result.toString().toStdString();
    return result.toString();
  }
  static void deliverPosted() { QCoreApplication::sendPostedEvents(); }

  std::unique_ptr<DeferredCalls> calls = std::make_unique<DeferredCalls>();
  QJSEngine engine;
};

TEST_F(DeferredCallsTest, callsRunAfterTheCallerInTheOrderTheyWereMade) {
  run("deferred.call(() => log.push('first')); deferred.call(() => log.push('second'));"
      "log.push('caller')");
  // Only the caller's entry is there, so call() has queued both functions without running either.
  EXPECT_EQ(run("log.join()"), "caller");
  deliverPosted();
  EXPECT_EQ(run("log.join()"), "caller,first,second");
}

TEST_F(DeferredCallsTest, aFailingOrMissingFunctionLeavesTheOtherCallsRunning) {
  run("deferred.call(() => { throw new Error('broken') }); deferred.call(42);"
      "deferred.call(() => log.push('after'))");
  deliverPosted();
  EXPECT_EQ(run("log.join()"), "after");
}

TEST_F(DeferredCallsTest, callsStillWaitingWhenTheirOwnerGoesAreDropped) {
  run("deferred.call(() => log.push('late'))");
  calls.reset();
  deliverPosted();
  EXPECT_EQ(run("log.join()"), "");
}

}  // namespace
}  // namespace veyrun
