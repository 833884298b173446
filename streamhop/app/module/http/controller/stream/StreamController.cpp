#include "app/module/http/controller/stream/StreamController.h"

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

StreamController::~StreamController() {
  link->Shut();
  std::unique_lock lock(connectsMutex);
  connectsDone.wait(lock, [this] { return connectsRunning == 0; });
  // relayThread is stopped and joined as it goes.
}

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
  {
    std::lock_guard lock(connectsMutex);
    ++connectsRunning;
  }
  return QtConcurrent::run([this, wasReconnecting] {
    // Counted out on every return: the destructor waits for it.
    const std::shared_ptr<void> done(nullptr, [this](void*) {
      {
        std::lock_guard lock(connectsMutex);
        --connectsRunning;
      }
      connectsDone.notify_all();
    });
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
  // It runs until this controller ends. Connect refuses settings it cannot run with, so it
  // does not end by itself.
  relayThread = std::jthread([relay = relay, send = std::move(send), reporter = reporter,
                              settings = context.config().Relay](std::stop_token stop) {
    (void)relay->Run(send, reporter, settings, std::move(stop));
  });
}

}  // namespace streamhop
