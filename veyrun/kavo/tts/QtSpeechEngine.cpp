#include "kavo/tts/QtSpeechEngine.h"

#include <utility>

#include <QLoggingCategory>
#include <QTextToSpeech>

namespace kavo {
namespace {
Q_LOGGING_CATEGORY(speechLog, "kavo.tts")
}  // namespace

QtSpeechEngine::QtSpeechEngine(const QString& engineName)
    : engine(std::make_unique<QTextToSpeech>(engineName)) {
  // The engine may report several errors for one text; the first one is logged.
  QObject::connect(engine.get(), &QTextToSpeech::errorOccurred,
                   [this](QTextToSpeech::ErrorReason, const QString& error) {
                     if (std::exchange(failureLogged, true)) return;
                     qCWarning(speechLog).noquote() << "speech failed:" << error;
                   });
}

QtSpeechEngine::~QtSpeechEngine() = default;

void QtSpeechEngine::say(const QString& text) {
  failureLogged = false;
  engine->say(text);
}

}  // namespace kavo
