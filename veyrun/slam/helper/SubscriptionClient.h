#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/helper/BrokerProblem.h"
#include "slam/helper/MqttSettings.h"
#include "slam/helper/PreviewTopics.h"
#include "slam/src/protocol/SlamAlgData.h"
#include "utils/Observable.h"
#include "utils/Result.h"

namespace veyrun {

class MqttTool;

enum class SubscribeError {
  badSerial,     // empty, or holds "/", "+", "#" or NUL
  badModel,      // the same for the model name
  noClient,      // init has not made the client yet
  notConnected,  // the broker cannot be reached now: nothing would arrive
};

// The desktop's subscriber of a scanner's preview topics in "Internet" mode: every message on
// them becomes a SlamAlgData for the push target (the viewer facade's pushData). One client
// for the whole app; all static, UI thread only.
class SubscriptionClient {
 public:
  using PushTarget = std::function<void(const SlamAlgData&)>;
  // Calls its argument with true (online) or false (no connection of any kind) now and on
  // every change; the subscription ends the reports.
  using ConnectivitySource = std::function<Subscription(std::function<void(bool online)>)>;

  // Between connection attempts while the broker cannot be reached or refuses.
  static constexpr std::chrono::seconds retryInterval{5};

  // Makes the client (id: the platform device id, kind VEYRUN) and follows connectivity:
  // offline disconnects; online connects and, while not connected, tries again every
  // retryInterval. Production is always online: whatever the platform's network backend
  // says, a broker that can be reached is reached. Runs once; later calls do nothing.
  static QCoro::Task<> init();

  // Calls fn now and on every change with why the client is not connected: no password suffix
  // set (also logged, naming the preference), the broker's refusal, or a broker that cannot be
  // reached; none while connected or before any attempt has ended.
  [[nodiscard]] static Subscription watchProblem(std::function<void(const BrokerProblem&)> fn);

  // Replaces any previous subscription with the compose, point-cloud and pose topics of the
  // scanner, subscribed in that order; the previous scanner's topics are unsubscribed. A
  // serial or model with a topic character is refused before any topic is built, with
  // nothing changed; the error's detail names the field.
  [[nodiscard]] static Result<void, SubscribeError> subscribe(const QString& sn,
                                                              const QString& modelName);
  // Stops handling messages and unsubscribes the three topics of the last subscribe.
  static void unsubscribe();

  // Where received payloads go; set by the app's start-up (tests inject their own).
  static void setPushTarget(PushTarget push);

  // Seams for tests, taken by the next init: broker settings (default: the app's global
  // state), the client id (default: the platform device id) and connectivity (default:
  // always online).
  static void setSettings(MqttSettings settings);
  static void setDeviceId(QString id);
  static void setConnectivitySource(ConnectivitySource source);

  // Disconnects and forgets the client, the subscription and every seam (tests, app exit).
  static void shutdown();
  // The app's client (tests); none before init.
  [[nodiscard]] static MqttTool* tool();
};

}  // namespace veyrun
