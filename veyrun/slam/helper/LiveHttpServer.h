#pragma once

#include <functional>

#include <QAbstractHttpServer>
#include <QHostAddress>

#include "slam/helper/LiveHttpAdmission.h"
#include "slam/helper/LiveHttpAnswer.h"
#include "slam/helper/LiveHttpRequest.h"
#include "slam/service/HttpPortRegistrar.h"

namespace veyrun {

// One bound live-data server. Every request it receives is tagged with its
// registered port, so a Host header naming another port cannot misroute it.
// Requests over the limits are refused before they are read (LiveHttpListener).
class LiveHttpServer final : public QAbstractHttpServer {
  Q_OBJECT

 public:
  using Handler = std::function<LiveHttpAnswer(const LiveHttpRequest&)>;

  // `admission` counts what all live-data servers hold; it outlives this server.
  LiveHttpServer(quint16 registeredPort, Handler handler, LiveHttpAdmission& admission,
                 QObject* parent = nullptr);

  // Starts listening; gives the port it listens on, or the bind error.
  [[nodiscard]] Result<quint16, PortRegistrationError> listenOn(const QHostAddress& address,
                                                                quint16 port);
  [[nodiscard]] quint16 registeredPort() const { return port; }

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  quint16 port;
  Handler handler;
  LiveHttpAdmission& admission;
};

}  // namespace veyrun
