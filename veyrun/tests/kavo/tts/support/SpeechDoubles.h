#pragma once

#include <QLoggingCategory>
#include <QStringList>

#include "kavo/tts/SpeechEngine.h"

namespace kavo::test {

// Records every text handed to the engine, in order.
class RecordingSpeechEngine final : public SpeechEngine {
 public:
  void say(const QString& text) override { spoken.append(text); }
  QStringList spoken;
};

// An engine whose every start fails: the text is lost with one log line ("kavo.tts.fake").
class FailingSpeechEngine final : public SpeechEngine {
 public:
  void say(const QString& text) override;
  int attempts = 0;
};

}  // namespace kavo::test
