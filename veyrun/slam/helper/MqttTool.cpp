#include "slam/helper/MqttTool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QFuture>
#include <QLoggingCategory>
#include <QObject>
#include <QPromise>

#include <mqtt/async_client.h>
#include <qcoro/qcorofuture.h>

#include "utils/DataHelper.h"
#include "utils/Detached.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcMqtt, "veyrun.live.mqtt")

constexpr int atMostOnce = 0;
// Leaving the broker is one packet on an open socket; a dead link must not hold the UI thread.
constexpr std::chrono::milliseconds leaveWait{500};
// The library's sender thread sleeps up to a second after a partly written message unless a
// new command arrives, so a large message is handed over alone and the next one follows the
// write of the last: its arrival wakes the sender. Small messages go in batches. The rest of
// a partly written message is left to the library's receiving thread, which notices it only
// when data arrives or its one-second poll ends; a publisher that receives nothing can still
// wait that long, and nothing outside the library can wake it.
constexpr std::size_t sendWindowBytes = 64 * 1024;
constexpr std::size_t sendWindowMessages = 1024;
// The library refuses commands past this many waiting in its own queue; the send window and
// a few subscriptions stay well below it.
constexpr int libraryQueueLimit = 4096;

void* contextOf(quint64 seq) {
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(seq));
}

quint64 seqOf(const mqtt::token& token) {
  return static_cast<quint64>(reinterpret_cast<std::uintptr_t>(token.get_user_context()));
}

std::string utf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString describe(const std::exception& e) {
  return QString::fromUtf8(e.what());
}

// Refusals the broker answered (bad protocol, id, server, credentials, authorisation) are the
// client's; anything else never reached a broker.
bool isBrokerRefusal(int returnCode) {
  return returnCode >= 1 && returnCode <= 5;
}

// Calls back on the library's thread. The library keeps only a pointer, so each listener
// lives as long as the client it is given to.
class ActionListener : public mqtt::iaction_listener {
 public:
  std::function<void(const mqtt::token&)> success;
  std::function<void(const mqtt::token&)> failure;

 private:
  void on_success(const mqtt::token& token) override {
    if (success) success(token);
  }
  void on_failure(const mqtt::token& token) override {
    if (failure) failure(token);
  }
};

QString topicsOf(const mqtt::token& token) {
  QStringList names;
  if (const auto topics = token.get_topics()) {
    for (std::size_t i = 0; i < topics->size(); ++i) {
      names << QString::fromStdString((*topics)[i]);
    }
  }
  return names.join(QStringLiteral(", "));
}

}  // namespace

// What the library's thread shares with the UI thread, under one lock.
struct MqttInbox {
  std::mutex mutex;
  // The UI thread's context for queued calls; null once the tool is going.
  QObject* target = nullptr;
  QList<MqttMessage> pending;
  bool drainPosted = false;
  // Handed-over messages the library has written (true) or given up on, in its order.
  std::vector<std::pair<quint64, bool>> published;
  bool publishedPosted = false;
  std::shared_ptr<QPromise<void>> connectDone;
  // From the connect request until the broker's answer; set on either thread.
  std::atomic<bool> connecting = false;
  std::atomic<MqttConnectOutcome> outcome = MqttConnectOutcome::none;
  std::atomic<int> refusalCode = 0;

  // Runs fn on the UI thread while the tool lives.
  void post(std::function<void()> fn) {
    std::lock_guard lock(mutex);
    if (target) QMetaObject::invokeMethod(target, std::move(fn), Qt::QueuedConnection);
  }

  void finishConnect() {
    std::shared_ptr<QPromise<void>> done;
    {
      std::lock_guard lock(mutex);
      done = std::exchange(connectDone, {});
    }
    connecting = false;
    if (done) done->finish();
  }
};

struct MqttTool::Connection {
  struct Outgoing {
    QString topic;
    QByteArray payload;
  };
  struct HandedOver {
    quint64 seq = 0;
    std::size_t bytes = 0;
  };

  std::shared_ptr<MqttInbox> inbox = std::make_shared<MqttInbox>();
  QObject context;
  ActionListener connectListener;
  ActionListener disconnectListener;
  ActionListener subscribeListener;
  ActionListener publishListener;
  // Messages not yet given to the library, oldest first.
  std::deque<Outgoing> queued;
  std::size_t queuedBytes = 0;
  std::size_t maxQueuedBytes = 0;
  std::size_t maxQueuedMessages = 0;
  // Given to the library and not yet written, in the order it writes them.
  std::deque<HandedOver> handedOver;
  std::size_t handedOverBytes = 0;
  quint64 nextSeq = 1;
  qint64 dropped = 0;
  // Dropped since the queue was last empty: one line when dropping starts, one when it ends.
  qint64 droppedSinceCaughtUp = 0;
  mqtt::connect_options options;
  // Topics to hold on every (re)connection: the broker forgets them with the clean session.
  std::set<QString> topics;
  // Those already asked for on the current connection.
  std::set<QString> sentTopics;
  // A disconnect is on its way; a connect asked for meanwhile waits for it.
  bool disconnecting = false;
  bool connectWanted = false;
  // Declared last so it goes first, before the listeners it points at.
  std::unique_ptr<mqtt::async_client> client;
};

QString MqttTool::clientIdFor(MqttClientType type, const QString& id) {
  return QStringLiteral("device_SLAM_") + mqttClientTypeName(type) + u'_' + id;
}

QString MqttTool::passwordFor(const QString& id, const QString& suffix) {
  return DataHelper::string2MD5(id + suffix);
}

MqttTool::MqttTool(QString id, MqttClientType type, MqttSettings settings)
    : clientIdPart(std::move(id)), clientType(type), connection(std::make_unique<Connection>()) {
  Connection& c = *connection;
  c.inbox->target = &c.context;
  c.maxQueuedBytes = settings.maxQueuedBytes;
  c.maxQueuedMessages = std::max<std::size_t>(settings.maxQueuedMessages, 1);
  try {
    mqtt::create_options createOptions;
    createOptions.set_max_buffered_messages(libraryQueueLimit);
    // Without persistence: preview data is worth nothing once late.
    c.client = std::make_unique<mqtt::async_client>(
        utf8(settings.serverUri), utf8(clientId()), createOptions,
        static_cast<mqtt::iclient_persistence*>(nullptr));
  } catch (const std::exception& e) {
    // A bad broker address leaves a client that never connects, not a crash.
    qCWarning(lcMqtt).noquote() << "MQTT::客户端异常 - " + describe(e) << "for broker"
                                << settings.serverUri;
    return;
  }

  c.options.set_mqtt_version(MQTTVERSION_3_1);  // "MQIsdp", level 3
  c.options.set_keep_alive_interval(settings.keepAlive);
  c.options.set_automatic_reconnect(true);
  c.options.set_clean_session(true);
  c.options.set_user_name(std::string("orvel_monitor"));
  c.options.set_password(utf8(passwordFor(clientIdPart, settings.passwordSuffix)));

  const std::shared_ptr<MqttInbox> inbox = c.inbox;
  c.connectListener.success = [inbox](const mqtt::token&) {
    inbox->outcome = MqttConnectOutcome::connected;
    inbox->finishConnect();
  };
  c.connectListener.failure = [inbox](const mqtt::token& token) {
    const int rc = token.get_return_code();
    if (isBrokerRefusal(rc)) {
      qCWarning(lcMqtt).noquote() << "MQTT::客户端异常 - broker refused the connection, code" << rc;
      inbox->refusalCode = rc;
      inbox->outcome = MqttConnectOutcome::refused;
    } else if (rc != MQTTASYNC_OPERATION_INCOMPLETE) {
      qCWarning(lcMqtt).noquote() << "MQTT::socket 异常 - broker not reached, code" << rc;
      inbox->outcome = MqttConnectOutcome::unreachable;
    }
    inbox->finishConnect();
  };
  c.disconnectListener.success = [inbox, this](const mqtt::token&) {
    qCInfo(lcMqtt).noquote() << "MQTT::断开连接主动触发确认";
    inbox->post([this] { onDisconnected(); });
  };
  c.disconnectListener.failure = [inbox, this](const mqtt::token&) {
    inbox->post([this] { onDisconnected(); });
  };
  // One hand-off to the UI thread takes every write finished meanwhile.
  const auto notePublished = [inbox, this](const mqtt::token& token, bool written) {
    std::lock_guard lock(inbox->mutex);
    inbox->published.emplace_back(seqOf(token), written);
    if (inbox->publishedPosted || !inbox->target) return;
    inbox->publishedPosted = true;
    QMetaObject::invokeMethod(
        inbox->target, [this] { takePublished(); }, Qt::QueuedConnection);
  };
  c.publishListener.success = [notePublished](const mqtt::token& token) {
    notePublished(token, true);
  };
  c.publishListener.failure = [notePublished](const mqtt::token& token) {
    notePublished(token, false);
  };
  c.subscribeListener.success = [](const mqtt::token& token) {
    qCInfo(lcMqtt).noquote() << "MQTT::Subscription confirmed for topic " + topicsOf(token);
  };
  c.subscribeListener.failure = [](const mqtt::token& token) {
    qCWarning(lcMqtt).noquote() << "MQTT subscription refused for" << topicsOf(token) << "code"
                                << token.get_return_code();
  };

  c.client->set_connected_handler([inbox, this](const std::string&) {
    qCInfo(lcMqtt).noquote() << "MQTT::OnConnected client callback - Client connection was "
                                "sucessful";
    inbox->post([this] { resubscribe(); });
  });
  c.client->set_connection_lost_handler([inbox, this](const std::string& cause) {
    qCInfo(lcMqtt).noquote() << "MQTT::收到断开连接回调 - 客户端将断开连接 " +
                                    QString::fromStdString(cause);
    inbox->post([this] {
      connection->sentTopics.clear();
      dropPending("the connection was lost");
    });
  });
  c.client->set_message_callback([inbox, this](mqtt::const_message_ptr message) {
    if (!message) return;
    const std::string& payload = message->get_payload_ref().str();
    MqttMessage received{QString::fromStdString(message->get_topic()),
                         QByteArray(payload.data(), static_cast<qsizetype>(payload.size()))};
    std::lock_guard lock(inbox->mutex);
    inbox->pending.push_back(std::move(received));
    if (inbox->drainPosted || !inbox->target) return;
    inbox->drainPosted = true;
    QMetaObject::invokeMethod(
        inbox->target, [this] { drain(); }, Qt::QueuedConnection);
  });
}

MqttTool::~MqttTool() {
  Connection& c = *connection;
  {
    std::lock_guard lock(c.inbox->mutex);
    c.inbox->target = nullptr;
  }
  if (!c.client) return;
  try {
    c.client->disable_callbacks();
    if (c.client->is_connected()) c.client->disconnect()->wait_for(leaveWait);
  } catch (const std::exception& e) {
    qCDebug(lcMqtt) << "leaving the broker:" << describe(e);
  }
}

bool MqttTool::isConnected() const {
  return connection->client && connection->client->is_connected();
}

QCoro::Task<> MqttTool::connect() {
  Connection& c = *connection;
  if (c.disconnecting) {
    c.connectWanted = true;
    co_return;
  }
  if (!c.client || c.inbox->connecting || c.client->is_connected()) co_return;
  QFuture<void> finished;
  {
    // Only the inbox holds the promise: a client that goes without answering finishes it.
    auto done = std::make_shared<QPromise<void>>();
    finished = done->future();
    done->start();
    std::lock_guard lock(c.inbox->mutex);
    c.inbox->connectDone = std::move(done);
  }
  c.inbox->connecting = true;
  try {
    c.client->connect(c.options, nullptr, c.connectListener);
  } catch (const std::exception& e) {
    qCWarning(lcMqtt).noquote() << "MQTT::客户端异常 - " + describe(e);
    c.inbox->outcome = MqttConnectOutcome::unreachable;
    c.inbox->finishConnect();
    co_return;
  }
  co_await finished;
}

MqttConnectOutcome MqttTool::lastConnectOutcome() const {
  return connection->inbox->outcome;
}

int MqttTool::lastRefusalCode() const {
  return connection->inbox->refusalCode;
}

void MqttTool::disconnect() {
  Connection& c = *connection;
  c.connectWanted = false;
  if (!c.client) return;
  try {
    if (c.client->is_connected() || c.inbox->connecting) {
      c.client->disconnect(0, nullptr, c.disconnectListener);
      c.disconnecting = true;
    }
    c.sentTopics.clear();
    dropPending("the client disconnected");
  } catch (const std::exception& e) {
    qCDebug(lcMqtt) << "disconnect" << clientId() << describe(e);
  }
}

void MqttTool::subscribe(const QString& topic) {
  connection->topics.insert(topic);
  if (!isConnected()) return;  // taken up by the next connection
  sendSubscribe(topic);
}

void MqttTool::unsubscribe(const QString& topic) {
  connection->topics.erase(topic);
  connection->sentTopics.erase(topic);
  if (!isConnected()) return;
  try {
    connection->client->unsubscribe(utf8(topic));
  } catch (const std::exception& e) {
    qCWarning(lcMqtt) << "unsubscribe" << topic << describe(e);
  }
}

Subscription MqttTool::onMessage(std::function<void(const QList<MqttMessage>&)> fn) {
  return messages.listen(std::move(fn));
}

Result<int, MqttError> MqttTool::publishBinaryMessage(const QString& topic,
                                                      const QByteArray& bytes) {
  if (!isConnected()) {
    return failure(MqttError::notConnected, clientId() + QStringLiteral(" is not connected"));
  }
  Connection& c = *connection;
  c.queued.push_back({topic, bytes});
  c.queuedBytes += static_cast<std::size_t>(bytes.size());
  qint64 overflow = 0;
  // The newest message always stays, even one larger than the byte bound.
  while (c.queued.size() > 1 &&
         (c.queued.size() > c.maxQueuedMessages || c.queuedBytes > c.maxQueuedBytes)) {
    c.queuedBytes -= static_cast<std::size_t>(c.queued.front().payload.size());
    c.queued.pop_front();
    ++overflow;
  }
  if (overflow > 0) countDropped(overflow, "the broker link is slower than the data");
  pump();
  return 0;
}

qint64 MqttTool::droppedMessages() const {
  return connection->dropped;
}

void MqttTool::pump() {
  Connection& c = *connection;
  while (!c.queued.empty()) {
    const std::size_t size = static_cast<std::size_t>(c.queued.front().payload.size());
    const bool fits = c.handedOver.empty() || (c.handedOver.size() < sendWindowMessages &&
                                               c.handedOverBytes + size <= sendWindowBytes);
    if (!fits) break;
    const Connection::Outgoing next = std::move(c.queued.front());
    c.queued.pop_front();
    c.queuedBytes -= size;
    const quint64 seq = c.nextSeq++;
    try {
      // The one copy the library does not make itself; it copies once more when queueing.
      auto message = mqtt::message::create(
          utf8(next.topic), std::string(next.payload.constData(), size), atMostOnce, false);
      c.client->publish(message, contextOf(seq), c.publishListener);
      c.handedOver.push_back({seq, size});
      c.handedOverBytes += size;
    } catch (const std::exception& e) {
      qCDebug(lcMqtt) << "publish on" << next.topic << "refused:" << describe(e);
      countDropped(1, "the MQTT library refused them");
    }
  }
  if (c.queued.empty() && c.droppedSinceCaughtUp > 0) {
    qCWarning(lcMqtt).noquote() << clientId() << "caught up after dropping"
                                << c.droppedSinceCaughtUp << "preview messages";
    c.droppedSinceCaughtUp = 0;
  }
}

void MqttTool::takePublished() {
  Connection& c = *connection;
  std::vector<std::pair<quint64, bool>> finished;
  {
    std::lock_guard lock(c.inbox->mutex);
    finished.swap(c.inbox->published);
    c.inbox->publishedPosted = false;
  }
  for (const auto& [taken, written] : finished) {
    // A copy for the lambda: clang 14 cannot capture a structured binding.
    const quint64 seq = taken;
    const auto found = std::find_if(c.handedOver.begin(), c.handedOver.end(),
                                    [seq](const auto& entry) { return entry.seq == seq; });
    if (found == c.handedOver.end()) continue;  // of a connection already given up
    c.handedOverBytes -= found->bytes;
    c.handedOver.erase(found);
    if (!written) countDropped(1, "the MQTT library could not write them");
  }
  pump();
}

void MqttTool::dropPending(const char* why) {
  Connection& c = *connection;
  const auto lost = static_cast<qint64>(c.queued.size() + c.handedOver.size());
  c.queued.clear();
  c.queuedBytes = 0;
  c.handedOver.clear();
  c.handedOverBytes = 0;
  if (lost == 0) return;
  countDropped(lost, why);
  qCWarning(lcMqtt).noquote() << clientId() << "dropped" << c.droppedSinceCaughtUp
                              << "preview messages";
  c.droppedSinceCaughtUp = 0;
}

void MqttTool::countDropped(qint64 count, const char* why) {
  Connection& c = *connection;
  if (c.droppedSinceCaughtUp == 0) {
    qCWarning(lcMqtt).noquote() << clientId() << "drops preview messages:" << why;
  }
  c.dropped += count;
  c.droppedSinceCaughtUp += count;
}

void MqttTool::sendSubscribe(const QString& topic) {
  connection->sentTopics.insert(topic);
  try {
    connection->client->subscribe(utf8(topic), atMostOnce, nullptr, connection->subscribeListener);
  } catch (const std::exception& e) {
    qCWarning(lcMqtt) << "subscribe" << topic << describe(e);
  }
}

void MqttTool::onDisconnected() {
  connection->disconnecting = false;
  if (std::exchange(connection->connectWanted, false)) detach(connect());
}

void MqttTool::resubscribe() {
  for (const QString& topic : connection->topics) {
    if (!connection->sentTopics.contains(topic)) sendSubscribe(topic);
  }
}

void MqttTool::drain() {
  QList<MqttMessage> arrived;
  {
    std::lock_guard lock(connection->inbox->mutex);
    arrived.swap(connection->inbox->pending);
    connection->inbox->drainPosted = false;
  }
  if (!arrived.isEmpty()) messages.add(std::move(arrived));
}

}  // namespace veyrun
