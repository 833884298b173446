#pragma once

#include <functional>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include "HttpRequest.h"
#include "HttpResponse.h"
#include "ReplyScript.h"
#include "RouteTable.h"

namespace veyrun::emulator {

// What one connection needs from its listener.
struct HttpServices {
  const RouteTable* routes = nullptr;
  ReplyScript* script = nullptr;
  std::function<void(const HttpRequest&)> record;
  // Takes over a socket whose WebSocket upgrade request is still unread; false refuses.
  std::function<bool(QTcpSocket*, const HttpRequest&)> upgrade;
};

// Serves the requests of one TCP connection in order, applying scripted faults.
class HttpConnection : public QObject {
  Q_OBJECT

 public:
  HttpConnection(QTcpSocket* socket, HttpServices services, QObject* parent = nullptr);

 private:
  void onReadyRead();
  void serve(const HttpRequest& request);
  void act(const ScriptedReply& reply, const HttpRequest& request);
  void write(const QByteArray& bytes);
  void reset();
  void done();

  QPointer<QTcpSocket> socket;
  HttpServices services;
  bool busy = false;
};

}  // namespace veyrun::emulator
