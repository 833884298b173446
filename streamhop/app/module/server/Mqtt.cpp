#include "app/module/server/Mqtt.h"

#include <condition_variable>
#include <optional>

#include <QCoreApplication>

#include "app/module/server/MqttControlRequestMsg.h"
#include "app/module/server/MqttControlResponseMsg.h"
#include "app/module/server/TopicSegment.h"
#include "tool/system/RandStr.h"

namespace streamhop::server {
namespace {

constexpr int qos = 1;
constexpr int suffixLength = 8;
// Bounds the clean-up calls that the caller does not wait on otherwise.
constexpr auto cleanupWait = std::chrono::seconds(2);

std::string utf8(const QString& text) {
  return text.toStdString();
}

QString describe(const std::exception& e) {
  return QString::fromLocal8Bit(e.what());
}

QString resultTopicFor(QString requestTopic) {
  return requestTopic.replace(QStringLiteral("control"), QStringLiteral("controlResult"));
}

}  // namespace

// The one reply a request waits for: the first message wins, later ones are dropped.
class Mqtt::ReplySlot {
 public:
  void offer(std::string payload) {
    {
      std::lock_guard lock(mutex);
      if (reply) return;
      reply = std::move(payload);
    }
    arrived.notify_all();
  }
  std::optional<std::string> waitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex);
    arrived.wait_until(lock, deadline, [this] { return reply.has_value(); });
    return reply;
  }

 private:
  std::mutex mutex;
  std::condition_variable arrived;
  std::optional<std::string> reply;
};

Result<std::unique_ptr<Mqtt>> Mqtt::NewMqttClient(const QString& broker, const QString& userName,
                                                  const QString& deviceSn, const QString& secret,
                                                  const QString& clientId, Console& console,
                                                  std::chrono::milliseconds reconnectWait,
                                                  std::chrono::milliseconds answerWait) {
  try {
    auto client = std::make_shared<mqtt::async_client>(utf8(broker), utf8(clientId));
    return std::unique_ptr<Mqtt>(new Mqtt(std::move(client), userName, deviceSn, secret, console,
                                          reconnectWait, answerWait));
  } catch (const std::exception& e) {
    return failure(describe(e));
  }
}

QString Mqtt::ClientIdFor(const QString& identity, const QString& deviceSn) {
  return QStringLiteral("module5g_client_%1_%2_%3")
      .arg(identity, deviceSn, QString::number(QCoreApplication::applicationPid()));
}

Mqtt::Mqtt(std::shared_ptr<mqtt::async_client> client, const QString& userName,
           const QString& deviceSn, const QString& secret, Console& console,
           std::chrono::milliseconds reconnectWait, std::chrono::milliseconds answerWait)
    : client(std::move(client)),
      UserName(userName),
      DeviceSN(deviceSn),
      Secret(secret),
      console(console),
      reconnectWait(reconnectWait),
      answerWait(answerWait) {
  options.set_user_name(utf8(UserName));
  options.set_keep_alive_interval(keepAlive);
  options.set_clean_session(true);
  // 3.1.1 first, 3.1 when the broker refuses it: the library's default.
  options.set_mqtt_version(MQTTVERSION_DEFAULT);
  // Our own loop reconnects (with the responder's subscription); two loops would race.
  options.set_automatic_reconnect(false);

  this->client->set_connected_handler([this](const std::string&) {
    this->console.print({QStringLiteral("mqtt连接成功！回调-------------------")});
  });
  this->client->set_connection_lost_handler([this](const std::string&) { onConnectionLost(); });
  this->client->set_message_callback(
      [this](mqtt::const_message_ptr message) { onMessage(message); });
}

Mqtt::~Mqtt() {
  {
    // After this no loss starts a loop, so the join below races with no assignment.
    std::lock_guard lock(loopMutex);
    closing = true;
    if (reconnectThread.joinable()) reconnectThread.request_stop();
  }
  loopWake.notify_all();
  if (reconnectThread.joinable()) reconnectThread.join();
  // Before the disconnect: a handler that answers meanwhile still publishes on this client.
  responders.stop();
  try {
    if (client->is_connected()) client->disconnect()->wait_for(cleanupWait);
  } catch (const std::exception&) {
    // The process is leaving this client behind; nothing to report to.
  }
  client->set_connected_handler({});
  client->set_connection_lost_handler({});
  client->set_message_callback({});
}

Result<void, ConnectFailure> Mqtt::Start() {
  try {
    client->connect(options)->wait();
    return {};
  } catch (const mqtt::exception& e) {
    // A CONNACK return code (1 to 5) is the broker's refusal; the library's own failure
    // codes are below 0.
    const int code = e.get_return_code();
    const bool refused = code >= 1 && code <= 5;
    return tl::unexpected(ConnectFailure{
        describe(e), refused ? LinkTrouble::brokerRefused : LinkTrouble::brokerUnreachable});
  } catch (const std::exception& e) {
    return tl::unexpected(ConnectFailure{describe(e), LinkTrouble::brokerUnreachable});
  }
}

void Mqtt::onConnectionLost() {
  std::lock_guard lock(loopMutex);
  if (closing || reconnecting) return;  // a running loop sees the loss itself
  reconnecting = true;
  // The previous loop has left its critical section, so this join is immediate.
  reconnectThread = std::jthread([this](std::stop_token stop) { reconnectLoop(stop); });
}

bool Mqtt::waitStop(const std::stop_token& stop, std::chrono::milliseconds pause) {
  std::unique_lock lock(loopMutex);
  return loopWake.wait_for(lock, stop, pause, [] { return false; }) || stop.stop_requested();
}

void Mqtt::reconnectLoop(const std::stop_token& stop) {
  while (!stop.stop_requested()) {
    console.print({QStringLiteral("Attempting to reconnect...")});
    bool connected = false;
    try {
      client->connect(options)->wait();
      connected = true;
    } catch (const std::exception&) {
      connected = false;
    }
    if (connected) {
      console.print({QStringLiteral("Reconnected to MQTT broker")});
      (void)ControlEstablish();
      std::lock_guard lock(loopMutex);
      if (client->is_connected()) {
        reconnecting = false;
        return;
      }
      continue;  // lost again before its handler could start a loop: this one goes on
    }
    if (waitStop(stop, reconnectWait)) return;
  }
}

QString Mqtt::responderTopic() const {
  return QStringLiteral("/control/module5g/%1/%2/+").arg(DeviceSN, Secret);
}

Result<void> Mqtt::ControlEstablish() {
  if (!isTopicSegment(DeviceSN) || !isTopicSegment(Secret)) {
    return failure(QStringLiteral("serial number or link code holds a topic character"));
  }
  try {
    client->subscribe(utf8(responderTopic()), qos)->wait();
    return {};
  } catch (const std::exception& e) {
    return failure(describe(e));
  }
}

void Mqtt::onMessage(const mqtt::const_message_ptr& message) {
  if (!message) return;
  const std::string& topic = message->get_topic();
  {
    std::lock_guard lock(pendingMutex);
    const auto slot = pending.find(topic);
    if (slot != pending.end()) {
      slot->second->offer(message->get_payload_str());
      return;
    }
  }
  const QString prefix = QStringLiteral("/control/module5g/%1/%2/").arg(DeviceSN, Secret);
  const QString name = QString::fromStdString(topic);
  if (!name.startsWith(prefix) || name.mid(prefix.size()).contains(u'/')) return;
  respond(topic, QByteArray::fromStdString(message->get_payload_str()));
}

void Mqtt::AddControlHandler(const QString& action, Handler handler) {
  std::lock_guard lock(handlersMutex);
  controlSubs[action] = std::move(handler);
}

namespace {

// A handler's answer, handed from its thread to the responder's.
class Answer {
 public:
  void give(QJsonObject data) {
    {
      std::lock_guard lock(mutex);
      answer = std::move(data);
    }
    given.notify_all();
  }
  // The answer, unless the deadline passes or stop is requested first.
  std::optional<QJsonObject> waitUntil(std::chrono::steady_clock::time_point deadline,
                                       const std::stop_token& stop) {
    std::unique_lock lock(mutex);
    given.wait_until(lock, stop, deadline, [this] { return answer.has_value(); });
    return answer;
  }

 private:
  std::mutex mutex;
  std::condition_variable_any given;
  std::optional<QJsonObject> answer;
};

}  // namespace

void Mqtt::respond(const std::string& topic, const QByteArray& payload) {
  MqttControlRequestMsg request;
  if (!MqttControlRequestMsg::fromJson(payload, request)) return;
  Handler handle;
  {
    std::lock_guard lock(handlersMutex);
    const auto handler = controlSubs.find(request.action);
    if (handler == controlSubs.end()) return;
    handle = handler->second;
  }
  // The handler may take long: it runs away from the library's thread, and this client's
  // end or the wait's end stops it, whichever comes first.
  (void)responders.start([this, handle = std::move(handle), params = request.params,
                          replyTopic = utf8(resultTopicFor(QString::fromStdString(topic)))](
                             const std::stop_token& stop) {
    const auto deadline = std::chrono::steady_clock::now() + answerWait;
    const auto answer = std::make_shared<Answer>();
    std::optional<QJsonObject> data;
    {
      std::jthread handler([&handle, &params, answer](const std::stop_token& handlerStop) {
        answer->give(handle(params, handlerStop));
      });
      data = answer->waitUntil(deadline, stop);
      // Told to give up; joined here, so no handler outlives the request.
    }
    if (!data) return;
    const QByteArray body = MqttControlResponseMsg{QString(), *data}.toJson();
    try {
      client->publish(replyTopic, body.constData(), static_cast<std::size_t>(body.size()), qos,
                      false);
    } catch (const std::exception&) {
      // The requester times out on its own side.
    }
  });
}

Result<QJsonObject, ControlError> Mqtt::ControlRequest(const QString& deviceSn,
                                                       const QString& secret, const QString& action,
                                                       const QJsonObject& params,
                                                       int timeoutSeconds) {
  const auto fail = [](QString text) {
    return tl::unexpected(ControlError{std::move(text), QJsonObject()});
  };
  if (!isTopicSegment(deviceSn) || !isTopicSegment(secret)) {
    return fail(QStringLiteral("serial number or link code holds a topic character"));
  }
  const QString requestTopic =
      QStringLiteral("/control/module5g/%1/%2/%3").arg(deviceSn, secret, RandStr(suffixLength));
  const std::string resultTopic = utf8(resultTopicFor(requestTopic));
  const QByteArray body = MqttControlRequestMsg{action, params}.toJson();
  const auto publish = [&] {
    return client->publish(utf8(requestTopic), body.constData(),
                           static_cast<std::size_t>(body.size()), qos, false);
  };

  if (timeoutSeconds < 0) {
    try {
      (void)publish();
      return QJsonObject();
    } catch (const std::exception& e) {
      return fail(describe(e));
    }
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  const auto slot = std::make_shared<ReplySlot>();
  {
    std::lock_guard lock(pendingMutex);
    pending[resultTopic] = slot;
  }
  // Leaves no slot and no subscription behind, whichever way this call returns.
  const std::shared_ptr<void> cleanup(nullptr, [this, &resultTopic](void*) {
    {
      std::lock_guard lock(pendingMutex);
      pending.erase(resultTopic);
    }
    try {
      client->unsubscribe(resultTopic)->wait_for(cleanupWait);
    } catch (const std::exception&) {
      // Not connected: the broker forgot the subscription with the session.
    }
  });

  try {
    const auto subscribed = client->subscribe(resultTopic, qos);
    if (!subscribed->wait_until(deadline)) return fail(QStringLiteral("response is timeout"));
    publish();
  } catch (const std::exception& e) {
    return fail(describe(e));
  }

  const std::optional<std::string> reply = slot->waitUntil(deadline);
  if (!reply) return fail(QStringLiteral("response is timeout"));
  const auto response = MqttControlResponseMsg::fromJson(QByteArray::fromStdString(*reply));
  if (!response) return QJsonObject();
  if (!response->error.isEmpty()) {
    return tl::unexpected(ControlError{response->error, response->data});
  }
  return response->data;
}

}  // namespace streamhop::server
