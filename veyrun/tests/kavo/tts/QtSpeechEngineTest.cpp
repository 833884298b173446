// The production speech engine on the flite plug-in, on a machine without an audio device.
#include "kavo/tts/QtSpeechEngine.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTextToSpeech>

#include "support/TestTimeout.h"
#include "utils/LogCapture.h"

namespace kavo::test {
namespace {

TEST(QtSpeechEngine, fliteLoadsListsItsVoicesAndFailsPlainlyWithoutAudio) {
  ASSERT_TRUE(QTextToSpeech::availableEngines().contains("flite"))
      << QTextToSpeech::availableEngines().join(", ").toStdString();
  veyrun::test::LogCapture log("kavo.tts");
  QtSpeechEngine engine;
  QTextToSpeech& speech = engine.speech();
  EXPECT_EQ(speech.engine(), "flite");
  ASSERT_TRUE(veyrun::test::waitUntil([&] {
    return speech.state() != QTextToSpeech::Error || !speech.availableVoices().isEmpty();
  }));
  EXPECT_FALSE(speech.availableVoices().isEmpty());

  engine.say("Fixed solution");
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return speech.state() == QTextToSpeech::Error; },
                                      veyrun::test::longWait));
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return !log.lines().isEmpty(); }));
  QTest::qWait(100);
  ASSERT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
  // Qt Multimedia words it "No audio device available" or "No audio device specified.".
  EXPECT_TRUE(log.lines()[0].startsWith("speech failed: No audio device"))
      << log.lines()[0].toStdString();
}

}  // namespace
}  // namespace kavo::test
