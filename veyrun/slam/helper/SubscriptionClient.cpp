#include "slam/helper/SubscriptionClient.h"

#include <memory>

#include <QLoggingCategory>
#include <QNetworkInformation>

#include "app/Global.h"
#include "slam/helper/MqttTool.h"
#include "slam/helper/PlatformDeviceId.h"
#include "utils/Detached.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcSubscription, "veyrun.live.mqtt")

struct SubscriptionState {
  bool initialised = false;
  std::optional<MqttSettings> settings;
  std::optional<QString> deviceId;
  SubscriptionClient::ConnectivitySource connectivity;
  SubscriptionClient::PushTarget push;
  std::unique_ptr<MqttTool> tool;
  std::optional<PreviewTopics> topics;
  Subscription messageWatch;
  // Declared last: its reports use the tool, so it ends first.
  Subscription connectivityWatch;
};

SubscriptionState& subscriptionState() {
  static SubscriptionState instance;
  return instance;
}

// Containers and CI have no connectivity backend: the network is then taken as there.
Subscription platformConnectivity(std::function<void(bool)> report) {
  if (!QNetworkInformation::instance() &&
      !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
    report(true);
    return {};
  }
  QNetworkInformation* info = QNetworkInformation::instance();
  const auto online = [](QNetworkInformation::Reachability r) {
    return r != QNetworkInformation::Reachability::Disconnected;
  };
  report(online(info->reachability()));
  const QMetaObject::Connection link = QObject::connect(
      info, &QNetworkInformation::reachabilityChanged, info,
      [report, online](QNetworkInformation::Reachability r) { report(online(r)); });
  return Subscription([link] { QObject::disconnect(link); });
}

void onConnectivity(bool online) {
  MqttTool* tool = subscriptionState().tool.get();
  if (!tool) return;
  if (online) {
    detach(tool->connect());  // does nothing while connected
  } else {
    tool->disconnect();
  }
}

void handleMessages(const QList<MqttMessage>& messages) {
  const SubscriptionState& s = subscriptionState();
  for (const MqttMessage& message : messages) {
    qCDebug(lcSubscription).noquote() << QStringLiteral("Received message: %1 from topic: %2")
                                             .arg(message.payload.size())
                                             .arg(message.topic);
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
  const ConnectivitySource source = s.connectivity ? s.connectivity : platformConnectivity;
  s.connectivityWatch = source(onConnectivity);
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
  if (!s.tool) {
    return failure(SubscribeError::noClient, QStringLiteral("the preview client is not made yet"));
  }
  // Without a connection the preview would open and stay empty with no word to the user.
  if (!s.tool->isConnected()) {
    return failure(SubscribeError::notConnected, QStringLiteral("the broker is not connected"));
  }
  s.messageWatch.cancel();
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
  s = SubscriptionState{};
}

MqttTool* SubscriptionClient::tool() {
  return subscriptionState().tool.get();
}

}  // namespace veyrun
