#include "widgets/Later.h"

#include <memory>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QJSEngine>

namespace veyrun {
namespace {

// The order of calls and a failing call are the QML test's (tst_later.qml); this one takes the
// singleton away under a waiting call, which QML cannot do. The calls go out as posted events:
// sending them is the whole wait.
TEST(LaterTest, aCallStillWaitingWhenItsOwnerGoesIsDropped) {
  auto later = std::make_unique<Later>();
  QJSEngine engine;
  QJSEngine::setObjectOwnership(later.get(), QJSEngine::CppOwnership);
  engine.globalObject().setProperty("later", engine.newQObject(later.get()));
  engine.evaluate("var log = []; later.call(() => log.push('late'))");

  later.reset();
  QCoreApplication::sendPostedEvents();

  EXPECT_EQ(engine.evaluate("log.length").toInt(), 0);
}

}  // namespace
}  // namespace veyrun
