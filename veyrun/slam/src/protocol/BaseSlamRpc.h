#pragma once

#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/src/protocol/ConnectionState.h"
#include "slam/src/protocol/DeviceNotification.h"
#include "slam/src/protocol/JsonRpcPeer.h"
#include "slam/src/protocol/NotificationBus.h"
#include "slam/src/protocol/SlamRpcSettings.h"
#include "utils/Observable.h"

namespace veyrun {

// The app's end of one scanner's JSON-RPC notifications over the WebSocket
// "ws://host:port/ws". It posts every state change synchronously through
// `connectionStateChanged` and every notification, after its handler has
// returned, on `eventBus`. A link that closes after it was open is not
// watched; the next `connect` opens a new one. One the app closes for a message
// over the limits posts `disconnected`. UI thread only.
class BaseSlamRpc : public QObject {
  Q_OBJECT

 public:
  // The notification methods, in the order they are registered.
  static const QStringList notificationMethods;

  BaseSlamRpc(QString host, int port, SlamRpcSettings settings = {}, QObject* parent = nullptr);
  ~BaseSlamRpc() override;

  [[nodiscard]] const QString& host() const { return scannerHost; }
  [[nodiscard]] int port() const { return scannerPort; }
  [[nodiscard]] bool autoReconnect() const { return retry; }
  void setAutoReconnect(bool enabled) { retry = enabled; }
  // True while a peer exists and its socket is not closed.
  [[nodiscard]] bool isOpen() const;

  // Opens the link unless it is open; a failed attempt posts `disconnected`,
  // or is tried again after the retry delay while `autoReconnect` is set.
  QCoro::Task<> connect();
  // Stops the retries, then `close`.
  void disconnect();
  // Closes and drops the peer, then posts `disconnected`.
  void close();

  [[nodiscard]] NotificationBus& eventBus() { return notifications; }

 signals:
  // Listeners run at once, inside the posting step.
  void connectionStateChanged(veyrun::ConnectionState state);

 private:
  void post(ConnectionState state);
  void registerNotifications();
  void failed();
  void dropPeer();
  // The link Qt closed for a message or frame over the limits: logged, then opened again
  // after the retry delay while `autoReconnect` is set.
  void closedOversized(const QPointer<JsonRpcPeer>& closing);

  QString scannerHost;
  int scannerPort;
  SlamRpcSettings settings;
  bool retry = false;
  std::unique_ptr<JsonRpcPeer> peer;
  NotificationBus notifications;
};

}  // namespace veyrun
