#pragma once

#include <QString>

namespace kavo {

// The platform's text-to-speech: speaks a text without waiting for the speech to end.
class SpeechEngine {
 public:
  virtual ~SpeechEngine() = default;
  virtual void say(const QString& text) = 0;
};

}  // namespace kavo
