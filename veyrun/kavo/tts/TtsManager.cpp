/*
 * Turns receiver events into spoken texts. init starts loading the voice configuration, whose
 * on/off value drives setEnabled, and that subscribes to the streams or cancels them. Each event
 * first passes the tracker, which decides whether it is a change worth speaking.
 */
#include "kavo/tts/TtsManager.h"

#include <QLoggingCategory>

#include "kavo/generated/l10n/S.h"
#include "utils/Detached.h"

namespace kavo {
namespace {
Q_LOGGING_CATEGORY(ttsLog, "kavo.tts")

std::optional<QString> qualityText(GpsState quality) {
  // Fetched at each call, so a language change applies to the next announcement.
  const l10n::S s = l10n::S::current();
  switch (quality) {
    case GpsState::unavailable:
      return s.ttsInvalidPositioning();
    case GpsState::single:
      return s.ttsSinglePositioning();
    case GpsState::fixedSolution:
      return s.ttsFixedPositioning();
    case GpsState::floatSolution:
      return s.ttsFloatPositioning();
    case GpsState::fixedPosition:
      return s.ttsCustom();
    // These two qualities have no text and stay silent.
    case GpsState::pseudoRange:
    case GpsState::inertialPositioning:
      break;
  }
  return std::nullopt;
}
}  // namespace

TtsManager::TtsManager(SpeechEngine& engine, KavoConfigManager& configs)
    : speech(engine), configs(configs) {}

TtsManager::~TtsManager() = default;

void TtsManager::init(ReceiverStreams& streams) {
  receiver = &streams;
  if (initialised) return;
  initialised = true;
  veyrun::detach(loadTtsConfig());
}

QCoro::Task<> TtsManager::loadTtsConfig() {
  // Taken before the wait, since the manager may be destroyed while the configuration loads; its
  // members must not be touched once this has expired.
  std::weak_ptr<TtsManager*> self = alive;
  auto loaded = co_await configs.getConfig<TtsConfig>();
  if (self.expired()) co_return;
  if (!loaded) {
    qCWarning(ttsLog).noquote() << loaded.error().detail;
    co_return;
  }
  TtsConfig& config = **loaded;
  setEnabled(config.isOn());
  configSubscription = config.changed([this](TtsConfig& changed) { setEnabled(changed.isOn()); });
}

void TtsManager::setEnabled(bool value) {
  // The value is empty until the first call, so a first false also passes here and is recorded.
  if (isEnabled == value) return;
  if (value && receiver) {
    statusSubscription =
        receiver->listenRtkStatus([this](const RtkStatus& status) { onStatusChanged(status); });
    connectSubscription =
        receiver->listenState([this](ConnectState state) { onConnectChanged(state); });
  } else {
    statusSubscription.cancel();
    connectSubscription.cancel();
  }
  isEnabled = value;
}

void TtsManager::onConnectChanged(ConnectState state) {
  // Connecting also reaches the tracker, though it has no text of its own.
  if (!tracker.connectStateChanged(state)) return;
  const l10n::S s = l10n::S::current();
  if (state == ConnectState::connected) {
    speech.say(s.ttsDeviceConnected());
  } else if (state == ConnectState::disconnected) {
    speech.say(s.ttsDeviceDisconnected());
  }
}

void TtsManager::onStatusChanged(const RtkStatus& status) {
  const bool staticBaseChanged = tracker.isStaticBaseChanged(status.errorInfo());
  if (staticBaseChanged && status.errorInfo().mode == 2) {
    speech.say(l10n::S::current().ttsCustom());
    // One announcement is enough for this status; its fix quality is not shown to the tracker.
    return;
  }
  const std::optional<GpsState> quality = status.gnss().quality;
  // The tracker is asked first, so it also sees a status without a quality.
  if (!tracker.gpsStateChanged(quality) || !quality) return;
  if (auto text = qualityText(*quality)) speech.say(*text);
}

}  // namespace kavo
