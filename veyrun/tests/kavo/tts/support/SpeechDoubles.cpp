/*
 * Counts each attempt to speak and logs the lost text unquoted as a warning.
 */
#include "SpeechDoubles.h"

namespace kavo::test {
namespace {
Q_LOGGING_CATEGORY(fakeSpeechLog, "kavo.tts.fake")
}  // namespace

void FailingSpeechEngine::say(const QString& text) {
  ++attempts;
  qCWarning(fakeSpeechLog).noquote() << "speech failed:" << text;
}

}  // namespace kavo::test
