#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <QJsonObject>
#include <QString>

#include <mqtt/async_client.h>

#include "app/model/common/LinkTrouble.h"
#include "app/model/common/Result.h"
#include "tool/logger/Console.h"
#include "tool/system/TaskGroup.h"

namespace streamhop {

// A connection that did not come about: the library's text, and whether the broker was not
// reached or answered with a refusal (none for a client that could not even be made).
struct ConnectFailure {
  QString message;
  LinkTrouble trouble = LinkTrouble::none;
};

// A failed control request: the text, and the data a scanner sent along with its error.
struct ControlError {
  QString message;
  QJsonObject data;
};

// The package name keeps the client apart from the configuration's Mqtt section.
namespace server {

// The relay's MQTT client: request-and-reply control messages to a scanner through the
// device cloud's broker, and the reconnection after a lost connection.
// Thread-safe; the library calls back on its own threads.
class Mqtt {
 public:
  static constexpr auto keepAlive = std::chrono::seconds(30);
  // How long the responder waits for a handler's answer before giving up on the request.
  static constexpr std::chrono::milliseconds responderWait = std::chrono::minutes(5);

  // A responder's handler: the request's parameters to the reply's data. It runs on a
  // thread of its own and must return once stop is requested (its answer is dropped then).
  using Handler = std::function<QJsonObject(const QJsonObject& params, std::stop_token stop)>;

  // Builds the client (no connection yet). reconnectWait is the pause between reconnection
  // attempts, answerWait the responder's wait for a handler; an invalid broker address is
  // an error.
  [[nodiscard]] static Result<std::unique_ptr<Mqtt>> NewMqttClient(
      const QString& broker, const QString& userName, const QString& deviceSn,
      const QString& secret, const QString& clientId, Console& console,
      std::chrono::milliseconds reconnectWait,
      std::chrono::milliseconds answerWait = responderWait);
  // "module5g_client_" followed by the machine identity, the serial number and the process
  // id, joined by "_": relays on one machine (for two serials, or one serial twice) never
  // share an identifier, so they never push each other off the broker.
  [[nodiscard]] static QString ClientIdFor(const QString& identity, const QString& deviceSn);

  // Stops the responder's handlers and joins their threads, then disconnects.
  ~Mqtt();
  Mqtt(const Mqtt&) = delete;
  Mqtt& operator=(const Mqtt&) = delete;

  // Connects and waits for the outcome; the library's error when the broker refuses or
  // cannot be reached.
  [[nodiscard]] Result<void, ConnectFailure> Start();

  // Publishes {"action", "params"} on "/control/module5g/<sn>/<secret>/<8 random>" and
  // returns the data of the first reply on the matching "controlResult" topic. A reply
  // with an "error" text fails with that text and its data; no reply within timeoutSeconds
  // fails with "response is timeout"; a negative timeout publishes and returns at once.
  [[nodiscard]] Result<QJsonObject, ControlError> ControlRequest(const QString& deviceSn,
                                                                 const QString& secret,
                                                                 const QString& action,
                                                                 const QJsonObject& params,
                                                                 int timeoutSeconds);

  // Subscribes the responder to "/control/module5g/<sn>/<secret>/+".
  [[nodiscard]] Result<void> ControlEstablish();
  // The handler of requests with this action. Each request runs it on a thread of its own,
  // waited for at most answerWait; its answer is published on the request's result topic.
  void AddControlHandler(const QString& action, Handler handler);

 private:
  class ReplySlot;

  Mqtt(std::shared_ptr<mqtt::async_client> client, const QString& userName, const QString& deviceSn,
       const QString& secret, Console& console, std::chrono::milliseconds reconnectWait,
       std::chrono::milliseconds answerWait);

  void onConnectionLost();
  void reconnectLoop(const std::stop_token& stop);
  void onMessage(const mqtt::const_message_ptr& message);
  void respond(const std::string& topic, const QByteArray& payload);
  [[nodiscard]] bool waitStop(const std::stop_token& stop, std::chrono::milliseconds pause);
  [[nodiscard]] QString responderTopic() const;

  std::shared_ptr<mqtt::async_client> client;  // shared with the responder's reply tasks
  mqtt::connect_options options;
  QString UserName;
  QString DeviceSN;
  QString Secret;
  Console& console;
  const std::chrono::milliseconds reconnectWait;
  const std::chrono::milliseconds answerWait;
  std::mutex handlersMutex;
  std::map<QString, Handler>
      controlSubs;       // the responder's handlers by action; under handlersMutex
  TaskGroup responders;  // one task per handled request

  std::mutex pendingMutex;
  std::map<std::string, std::shared_ptr<ReplySlot>> pending;  // result topic -> its one reply

  std::mutex loopMutex;
  std::condition_variable_any loopWake;
  bool reconnecting = false;
  bool closing = false;
  std::jthread reconnectThread;
};

}  // namespace server
}  // namespace streamhop
