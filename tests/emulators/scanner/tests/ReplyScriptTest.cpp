/*
 * Checks the replies queued per path: take hands out one-shot replies in the order they were
 * added, a sticky one keeps answering, and a path without replies gives nothing. Loading from JSON
 * fills the same queues.
 */
#include "ReplyScript.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace veyrun::emulator {
namespace {

TEST(ReplyScriptTest, oneShotRepliesRunInSequenceAndAStickyOneStays) {
  ReplyScript script;
  script.add("/p", ScriptedReply::withStatus(204));
  ScriptedReply sticky = ScriptedReply::withStatus(500);
  sticky.sticky = true;
  script.add("/p", sticky);
  EXPECT_EQ(script.take("/p")->httpStatus, 204);
  EXPECT_EQ(script.take("/p")->httpStatus, 500);
  EXPECT_EQ(script.take("/p")->httpStatus, 500);
  EXPECT_FALSE(script.take("/other"));
}

TEST(ReplyScriptTest, loadsAScriptOrNothing) {
  ReplyScript script;
  const QJsonObject good = QJsonDocument::fromJson(R"({
      "/a": [{"envelope": {"status": "0"}}, {"action": "reset"}],
      "/b": {"body": "xy", "bodyRepeat": 3, "delayMs": 10, "sticky": true}})")
                               .object();
  ASSERT_TRUE(script.load(good));
  EXPECT_EQ(script.take("/a")->envelope->value("status").toString(), "0");
  EXPECT_EQ(script.take("/a")->action, ScriptedReply::Action::reset);
  const auto b = script.take("/b");
  // The body goes out bodyRepeat times, so xy with 3 gives xyxyxy.
  EXPECT_EQ(b->rawBody, "xyxyxy");
  EXPECT_EQ(b->delay.count(), 10);

  ReplyScript other;
  EXPECT_FALSE(other.load(QJsonDocument::fromJson(R"({"/a": [{"action": "explode"}]})").object()));
  // The failed load must not leave a reply behind for the path it named.
  EXPECT_FALSE(other.take("/a"));
}

}  // namespace
}  // namespace veyrun::emulator
