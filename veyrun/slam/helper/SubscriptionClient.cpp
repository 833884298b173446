/*
 * Keeps one MQTT client for the app and hands the preview messages of one scanner to a push
 * target. init builds the client and follows connectivity: an online report starts a connection
 * attempt and a retry loop, an offline one disconnects. subscribe needs a connected client and
 * then routes message batches through handleMessages, which turns topics into data types.
 * Everything shares one static state without a lock, so it must stay on one thread. shutdown
 * raises the state's generation so that suspended coroutines notice their client is gone.
 */
#include "slam/helper/SubscriptionClient.h"

#include <memory>

#include <qcoro/qcorotimer.h>
#include <QLoggingCategory>

#include "app/Global.h"
#include "slam/helper/MqttTool.h"
#include "slam/helper/PlatformDeviceId.h"
#include "utils/Detached.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcSubscription, "veyrun.live.mqtt")

struct SubscriptionState {
  bool initialised = false;
  // Bumped by every shutdown: a retry loop of an earlier client ends.
  int generation = 0;
  std::optional<MqttSettings> settings;
  std::optional<QString> deviceId;
  SubscriptionClient::ConnectivitySource connectivity;
  SubscriptionClient::PushTarget push;
  std::unique_ptr<MqttTool> tool;
  std::optional<PreviewTopics> topics;
  Subscription messageWatch;
  bool online = false;
  // True while a keepConnecting loop runs, so repeated online reports do not start a second one.
  bool retrying = false;
  Observable<BrokerProblem> problem;
  // Declared last: its reports use the tool, so it ends first.
  Subscription connectivityWatch;
};

// shutdown assigns into this object instead of replacing it, so references that coroutines hold
// across a suspension stay valid.
SubscriptionState& subscriptionState() {
  static SubscriptionState instance;
  return instance;
}

// A backend's "offline" says nothing of a broker on this host or this network (the glib
// backend reports a host without a default route offline): the client always tries.
Subscription alwaysOnline(std::function<void(bool)> report) {
  report(true);
  return {};
}

// The order of the checks matters: a live connection hides every problem, and a missing suffix
// wins over whatever the last attempt gave.
BrokerProblem problemOf(const MqttTool& tool, const MqttSettings& settings) {
  if (tool.isConnected()) return {};
  if (settings.passwordSuffix.isEmpty())
    return {.kind = BrokerProblem::Kind::noPasswordSuffix, .broker = {}, .refusalCode = 0};
  switch (tool.lastConnectOutcome()) {
    case MqttConnectOutcome::refused:
      return {.kind = BrokerProblem::Kind::refused,
              .broker = settings.serverUri,
              .refusalCode = tool.lastRefusalCode()};
    case MqttConnectOutcome::unreachable:
      return {
          .kind = BrokerProblem::Kind::unreachable, .broker = settings.serverUri, .refusalCode = 0};
    case MqttConnectOutcome::none:
    case MqttConnectOutcome::connected:
      break;
  }
  return {};
}

void updateProblem() {
  SubscriptionState& s = subscriptionState();
  const BrokerProblem next =
      s.tool && s.settings ? problemOf(*s.tool, *s.settings) : BrokerProblem{};
  // Logs only on the change into this state. keepConnecting comes here every five seconds, which
  // would otherwise repeat the warning each time.
  if (next.kind == BrokerProblem::Kind::noPasswordSuffix &&
      s.problem.value().kind != BrokerProblem::Kind::noPasswordSuffix) {
    qCWarning(lcSubscription).noquote()
        << QStringLiteral(
               "No MQTT password suffix is set (preference %1): the broker refuses the "
               "preview")
               .arg(QString::fromLatin1(MqttSettings::passwordSuffixKey));
  }
  s.problem.set(next);
}

// One attempt, then the console's line follows its outcome.
QCoro::Task<> connectAndReport() {
  SubscriptionState& s = subscriptionState();
  const int generation = s.generation;
  co_await s.tool->connect();  // does nothing while connected or connecting
  // The await may outlast the client: with generation 0 saved and a shutdown meanwhile, the state
  // holds 1 and the outcome is dropped.
  if (s.generation == generation && s.tool) updateProblem();
}

// While online and not connected, tries again every retry interval (the library's own
// reconnection only follows a connection that once stood).
QCoro::Task<> keepConnecting() {
  SubscriptionState& s = subscriptionState();
  if (s.retrying) co_return;
  s.retrying = true;
  const int generation = s.generation;
  const auto current = [&s, generation] { return s.generation == generation && s.tool; };
  while (current() && s.online) {
    if (!s.tool->isConnected()) co_await connectAndReport();
    if (!current()) co_return;
    updateProblem();
    // The loop goes on while connected too, so a connection lost later is noticed after about one
    // interval.
    co_await QCoro::sleepFor(SubscriptionClient::retryInterval);
  }
  // After a shutdown the flag belongs to the fresh state, perhaps to a new loop, so an outdated
  // loop must leave it alone.
  if (s.generation == generation) s.retrying = false;
}

void onConnectivity(bool online) {
  SubscriptionState& s = subscriptionState();
  s.online = online;
  if (!s.tool) return;
  if (online) {
    detach(connectAndReport());
    // A loop that slept through a short offline spell still holds the flag and simply carries on.
    detach(keepConnecting());  // does nothing while it runs
  } else {
    s.tool->disconnect();
  }
}

void handleMessages(const QList<MqttMessage>& messages) {
  const SubscriptionState& s = subscriptionState();
  for (const MqttMessage& message : messages) {
    qCDebug(lcSubscription).noquote() << QStringLiteral("Received message: %1 from topic: %2")
                                             .arg(message.payload.size())
                                             .arg(message.topic);
    // No topics are stored after unsubscribe, so a late batch is skipped message by message.
    const std::optional<SlamDataType> type =
        s.topics ? s.topics->typeOf(message.topic) : std::nullopt;
    // Only this message is skipped: the rest of its batch may well be the scanner's.
    if (!type) {
      qCDebug(lcSubscription) << "skipped a message on the unexpected topic" << message.topic;
      continue;
    }
    if (s.push) s.push(SlamAlgData{.type = *type, .data = message.payload});
  }
}

void unsubscribeTopics(const PreviewTopics& topics) {
  MqttTool* tool = subscriptionState().tool.get();
  if (!tool) return;
  for (const QString& topic : {topics.compose, topics.pointCloud, topics.pose}) {
    tool->unsubscribe(topic);
  }
}

}  // namespace

QCoro::Task<> SubscriptionClient::init() {
  SubscriptionState& s = subscriptionState();
  if (s.initialised) co_return;
  s.initialised = true;
  if (!s.settings) s.settings = MqttSettings::fromGlobal(Global::instance());
  if (!s.deviceId) s.deviceId = PlatformDeviceId::forThisMachine().deviceId();
  s.tool = std::make_unique<MqttTool>(*s.deviceId, MqttClientType::VEYRUN, *s.settings);
  // Shows a missing password suffix at once, before any attempt is made.
  updateProblem();
  const ConnectivitySource source = s.connectivity ? s.connectivity : alwaysOnline;
  // The tool must exist by now: alwaysOnline reports true inside this call, and onConnectivity
  // starts no attempt without a tool.
  s.connectivityWatch = source(onConnectivity);
}

Subscription SubscriptionClient::watchProblem(std::function<void(const BrokerProblem&)> fn) {
  fn(subscriptionState().problem.value());
  return subscriptionState().problem.listen(std::move(fn));
}

Result<void, SubscribeError> SubscriptionClient::subscribe(const QString& sn,
                                                           const QString& modelName) {
  SubscriptionState& s = subscriptionState();
  const auto topics = PreviewTopics::of(modelName, sn);
  if (!topics) {
    qCWarning(lcSubscription).noquote() << "preview subscription refused:" << topics.error().detail;
    return failure(topics.error().code == PreviewTopicError::badSerial ? SubscribeError::badSerial
                                                                       : SubscribeError::badModel,
                   topics.error().detail);
  }
  // This check and the next return before anything is altered, so a failed call leaves the earlier
  // subscription running.
  if (!s.tool) {
    return failure(SubscribeError::noClient, QStringLiteral("the preview client is not made yet"));
  }
  // Without a connection the preview would open and stay empty with no word to the user.
  if (!s.tool->isConnected()) {
    return failure(SubscribeError::notConnected, QStringLiteral("the broker is not connected"));
  }
  s.messageWatch.cancel();
  // The same scanner again skips this and just repeats the subscribe calls; for another one the
  // old topics go first, while s.topics still names them.
  if (s.topics && *s.topics != *topics) unsubscribeTopics(*s.topics);
  s.topics = *topics;
  for (const QString& topic : {topics->compose, topics->pointCloud, topics->pose}) {
    s.tool->subscribe(topic);
  }
  s.messageWatch = s.tool->onMessage(handleMessages);
  return {};
}

void SubscriptionClient::unsubscribe() {
  SubscriptionState& s = subscriptionState();
  s.messageWatch.cancel();
  if (s.topics) unsubscribeTopics(*s.topics);
  // Reset last, because unsubscribeTopics works on a reference to this value.
  s.topics.reset();
}

void SubscriptionClient::setPushTarget(PushTarget push) {
  subscriptionState().push = std::move(push);
}

void SubscriptionClient::setSettings(MqttSettings settings) {
  subscriptionState().settings = std::move(settings);
}

void SubscriptionClient::setDeviceId(QString id) {
  subscriptionState().deviceId = std::move(id);
}

void SubscriptionClient::setConnectivitySource(ConnectivitySource source) {
  subscriptionState().connectivity = std::move(source);
}

void SubscriptionClient::shutdown() {
  SubscriptionState& s = subscriptionState();
  s.connectivityWatch.cancel();
  s.messageWatch.cancel();
  s.tool.reset();
  // Taken before the reset below, which puts the counter back to 0; reusing an old number would
  // let a suspended loop take the next client for its own.
  const int generation = s.generation + 1;
  s.problem.set({});
  // The problem's listeners (the console) outlive a shutdown.
  Observable<BrokerProblem> problem = std::move(s.problem);
  s = SubscriptionState{};
  s.generation = generation;
  s.problem = std::move(problem);
}

// The state keeps ownership, so the pointer must not be kept past shutdown, which destroys the
// client.
MqttTool* SubscriptionClient::tool() {
  return subscriptionState().tool.get();
}

}  // namespace veyrun
