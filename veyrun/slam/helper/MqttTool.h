#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/helper/MqttClientType.h"
#include "slam/helper/MqttSettings.h"
#include "utils/Observable.h"
#include "utils/Result.h"

namespace veyrun {

// One received MQTT message.
struct MqttMessage {
  QString topic;
  QByteArray payload;
  bool operator==(const MqttMessage&) const = default;
};

enum class MqttError {
  notConnected,   // publishing while the client is not connected
  clientFailure,  // the MQTT library refused the request
};

// How the last connection attempt ended.
enum class MqttConnectOutcome {
  none,  // no attempt has ended yet
  connected,
  refused,      // the broker answered with a refusal (bad user name or password, ...)
  unreachable,  // no broker answered at the address
};

// One MQTT 3.1 client of the live preview ("MQIsdp", level 3) with the password derived from
// its id. The library calls back on its own thread; received messages are handed to the UI
// thread before any listener runs. Made and used on the UI thread only.
class MqttTool {
 public:
  MqttTool(QString id, MqttClientType type, MqttSettings settings);
  // Leaves the broker without waiting for it.
  ~MqttTool();
  MqttTool(const MqttTool&) = delete;
  MqttTool& operator=(const MqttTool&) = delete;

  [[nodiscard]] const QString& id() const { return clientIdPart; }
  [[nodiscard]] MqttClientType type() const { return clientType; }
  [[nodiscard]] QString clientId() const { return clientIdFor(clientType, clientIdPart); }
  [[nodiscard]] bool isConnected() const;

  // "device_SLAM_" + type name + "_" + id.
  [[nodiscard]] static QString clientIdFor(MqttClientType type, const QString& id);
  // string2MD5(id + suffix): what the broker's account of this id holds.
  [[nodiscard]] static QString passwordFor(const QString& id, const QString& suffix);

  // Completes once the broker has answered (or the attempt failed); never throws. A failure is
  // written to the console and kept as lastConnectOutcome. Does nothing while connected or
  // connecting.
  QCoro::Task<> connect();
  [[nodiscard]] MqttConnectOutcome lastConnectOutcome() const;
  // The broker's refusal code of the last refused attempt; 0 when none was refused.
  [[nodiscard]] int lastRefusalCode() const;
  void disconnect();

  // QoS 0. Failures are written to the console.
  void subscribe(const QString& topic);
  void unsubscribe(const QString& topic);

  // Each call of fn gets the messages that arrived together, in arrival order, on the UI thread.
  [[nodiscard]] Subscription onMessage(std::function<void(const QList<MqttMessage>&)> fn);

  // QoS 0, not retained; never waits for the network. The message joins this client's send
  // queue, which hands the library one large message (or a few small ones) at a time. While
  // the link is slower than the data, the oldest waiting messages beyond the settings' bounds
  // are dropped, counted and logged. The message identifier (0, as for every QoS 0 message),
  // or notConnected while not connected.
  [[nodiscard]] Result<int, MqttError> publishBinaryMessage(const QString& topic,
                                                            const QByteArray& bytes);
  // Messages accepted by publishBinaryMessage that never reached the socket: dropped from a
  // full queue, cut off by a lost connection or refused by the library.
  [[nodiscard]] qint64 droppedMessages() const;

 private:
  struct Connection;

  void sendSubscribe(const QString& topic);
  // Hands waiting messages to the library while its share stays within the send window.
  void pump();
  // Takes the writes the library finished (or gave up on) since the last call (UI thread).
  void takePublished();
  // Forgets the waiting and handed-over messages of a connection that is gone.
  void dropPending(const char* why);
  void countDropped(qint64 count, const char* why);
  void resubscribe();
  // A disconnect asked for here has completed (UI thread).
  void onDisconnected();
  // Hands the messages the library's thread queued to the listeners (UI thread).
  void drain();

  QString clientIdPart;
  MqttClientType clientType;
  std::unique_ptr<Connection> connection;
  Broadcast<QList<MqttMessage>> messages;
};

}  // namespace veyrun
