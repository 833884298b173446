#pragma once

#include <memory>

#include <QString>

#include "kavo/tts/SpeechEngine.h"

class QTextToSpeech;

namespace kavo {

// QtTextToSpeech on the named engine ("flite" by default, "speechd" where speech-dispatcher
// is installed), with the platform's language, rate, volume and voice. An engine error loses
// that announcement with one log line.
class QtSpeechEngine final : public SpeechEngine {
 public:
  static constexpr char engineKey[] = "Kavo.speechEngine";
  static constexpr char defaultEngine[] = "flite";

  explicit QtSpeechEngine(const QString& engine = QString::fromLatin1(defaultEngine));
  ~QtSpeechEngine() override;
  QtSpeechEngine(const QtSpeechEngine&) = delete;
  QtSpeechEngine& operator=(const QtSpeechEngine&) = delete;

  void say(const QString& text) override;
  [[nodiscard]] QTextToSpeech& speech() { return *engine; }

 private:
  std::unique_ptr<QTextToSpeech> engine;
  bool failureLogged = false;
};

}  // namespace kavo
