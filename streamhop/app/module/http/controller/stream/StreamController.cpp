#include "app/module/http/controller/stream/StreamController.h"

#include <thread>

#include <QtConcurrent/QtConcurrentRun>

#include "app/config/RelayCheck.h"
#include "tool/app/app/response/Response.h"

namespace streamhop {

StreamController::StreamController(GlobalContext& context, std::shared_ptr<ScannerLink> link,
                                   std::shared_ptr<LocalRelay> relay, StatusReporter reporter)
    : context(context),
      link(std::move(link)),
      relay(std::move(relay)),
      reporter(std::move(reporter)) {}

QFuture<QHttpServerResponse> StreamController::Connect() {
  // Settings the local relay cannot run with would end the program once the link is up;
  // refused here, web mode stays to have them repaired.
  if (auto checked = CheckRelay(context.config().Relay); !checked)
    return QtFuture::makeReadyFuture(Response::Failure(checked.error().message));
  LinkStatus status = context.ConnectStatus.load();
  for (;;) {
    if (status == LinkStatus::Connected)
      return QtFuture::makeReadyFuture(Response::Failure(QStringLiteral("已连接,无需重复连接")));
    if (status == LinkStatus::Connecting)
      return QtFuture::makeReadyFuture(Response::Failure(QStringLiteral("连接中，请稍等")));
    if (context.ConnectStatus.compare_exchange_weak(status, LinkStatus::Connecting)) break;
  }
  const bool wasReconnecting = status == LinkStatus::Reconnecting;
  return QtConcurrent::run([this, wasReconnecting] {
    // The old stream's attempts would go on beside the new one, on the same MQTT identity.
    if (wasReconnecting) link->CloseStream();
    const Config config = context.config();
    SendFunction send = link->Run(config.Server.DeviceSN, config.Server.Secret, reporter, config);
    LinkStatus connecting = LinkStatus::Connecting;
    if (!context.ConnectStatus.compare_exchange_strong(connecting, LinkStatus::Connected))
      return Response::Failure(QStringLiteral("断开连接"));  // closed while connecting
    startRelayOnce(std::move(send));
    return QHttpServerResponse(QHttpServerResponse::StatusCode::Ok);
  });
}

QHttpServerResponse StreamController::CloseConnect() {
  if (context.ConnectStatus.exchange(LinkStatus::NotConnected) == LinkStatus::NotConnected)
    return Response::Failure(QStringLiteral("未连接"));
  link->CloseStream();
  return Response::Success(QStringLiteral("断开连接"));
}

void StreamController::startRelayOnce(SendFunction send) {
  if (relayStarted.exchange(true)) return;
  // The relay never returns; it outlives this request.
  std::thread([relay = relay, send = std::move(send), reporter = reporter,
               settings = context.config().Relay] {
    relay->Run(send, reporter, settings);
  }).detach();
}

}  // namespace streamhop
