#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "kavo/KavoSeams.h"
#include "kavo/data/config/KavoConfigManager.h"
#include "kavo/rtk/core/status/RtkStatusHelper.h"
#include "kavo/rtk/device/ReceiverStreams.h"
#include "kavo/tts/SpeechEngine.h"

namespace kavo {

// Speaks the receiver's connection, fix-quality and static-base changes while the voice
// configuration is on, in the module's current language. UI thread only.
class TtsManager final : public Announcer {
 public:
  TtsManager(SpeechEngine& engine, KavoConfigManager& configs);
  ~TtsManager() override;
  TtsManager(const TtsManager&) = delete;
  TtsManager& operator=(const TtsManager&) = delete;

  // Binds the receiver streams (each call replaces them); the first call loads the voice
  // configuration and follows it.
  void init(ReceiverStreams& receiver) override;
  // Subscribes or cancels; the remembered values stay either way.
  void setEnabled(bool value);
  [[nodiscard]] std::optional<bool> enabled() const { return isEnabled; }
  // The engine, which the point measurement also speaks through.
  [[nodiscard]] SpeechEngine& engine() { return speech; }

 private:
  QCoro::Task<> loadTtsConfig();
  void onStatusChanged(const RtkStatus& status);
  void onConnectChanged(ConnectState state);

  SpeechEngine& speech;
  KavoConfigManager& configs;
  ReceiverStreams* receiver = nullptr;
  bool initialised = false;
  RtkStatusHelper tracker;
  std::optional<bool> isEnabled;
  veyrun::Subscription statusSubscription;
  veyrun::Subscription connectSubscription;
  veyrun::Subscription configSubscription;
  std::shared_ptr<TtsManager*> alive = std::make_shared<TtsManager*>(this);
};

}  // namespace kavo
