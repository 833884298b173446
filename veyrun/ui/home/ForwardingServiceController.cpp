/*
 * Controls one scanner over two separate channels: TCP data ports through the shared client, and
 * an HTTP API that starts, stops and polls its stream service. Connecting or picking a device
 * makes a new API object for the address and then asks it for the serial number. Whatever the
 * panel shows sits in one State value, which methods copy, edit and hand to setState. Answers
 * arrive after a suspension, when the address may have changed, so poll compares epochs and
 * fetchSnCode compares API objects before storing anything. onReady starts the poll chain, which
 * runs until onClose or destruction.
 */
#include "ui/home/ForwardingServiceController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

#include "slam/service/SlamAddress.h"
#include "slam/service/SorvikApi.h"
#include "ui/home/PreviewWindow.h"
#include "ui/home/Snackbar.h"
#include "utils/CancelToken.h"
#include "utils/Detached.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(forwardLog, "veyrun.ui.home.forward")

// The data's member as text; empty when absent.
QString dataText(const ResultData& result, const QString& key) {
  if (!result.data || !result.data->isObject()) return {};
  // toString yields an empty string for a JSON value of another type, so a numeric member such as
  // 1234 reads like an absent one.
  return result.data->toObject().value(key).toString();
}

// The scanner API's own parsing decides what counts as an address.
bool isIpAddress(const QString& text) {
  return SlamAddress::parse(text).has_value();
}

}  // namespace

PreviewWindowOps PreviewWindowOps::of(PreviewWindow& window) {
  return {[&window] { return window.windowOpened(); }, [&window] { window.openPreviewWindow(); },
          [&window] { window.closePreviewWindow(); }};
}

ForwardingServiceController::ForwardingServiceController(ForwardingServiceDeps deps,
                                                         QObject* parent)
    : QObject(parent), deps(std::move(deps)) {}

// The timer's callback holds `this`, so it must not outlive the controller. Unlike onClose, this
// does not ask the scanner to stop its service.
ForwardingServiceController::~ForwardingServiceController() {
  if (pollTimer) deps.timers.cancel(*pollTimer);
  QObject::disconnect(clientChanged);
}

void ForwardingServiceController::setState(State next) {
  // An unchanged state sends no signal, so a poll that repeats the last answer each second costs
  // the bound properties nothing.
  if (next == state) return;
  state = std::move(next);
  Q_EMIT stateChanged();
}

void ForwardingServiceController::setAddress(const QString& text) {
  State next = state;
  next.address = text;
  setState(std::move(next));
}

QString ForwardingServiceController::copyText() const {
  const QString serial = state.serial.value_or(QString());
  // Both values go into one arg call, which substitutes them in a single pass; a "%2" inside the
  // serial would stay as text. Serial "A1" with code "77" gives the lines sn:, A1, code:, 77. A
  // missing serial shows as "--", a missing code as a blank.
  return QStringLiteral("sn:\n%1\ncode:\n%2")
      .arg(serial.isEmpty() ? QStringLiteral("--") : serial, state.code);
}

void ForwardingServiceController::onInit() {
  clientChanged = QObject::connect(&deps.client, &SlamCloudPointDataClient::changed, this,
                                   &ForwardingServiceController::syncPorts);
  // The signal reports later changes only, so ports that are already open are read once here.
  syncPorts();
}

void ForwardingServiceController::onReady() {
  // A second call would start a second poll chain beside the first, and a closed controller must
  // not start one again.
  if (ready || closed) return;
  ready = true;
  schedulePoll();
}

void ForwardingServiceController::onClose() {
  if (closed) return;
  // Set before the rest, so a poll still waiting for its answer ends without touching the state.
  closed = true;
  QObject::disconnect(clientChanged);
  if (pollTimer) deps.timers.cancel(*pollTimer);
  pollTimer.reset();
  detach(stop());
}

void ForwardingServiceController::syncPorts() {
  State next = state;
  next.pointCloudPort = deps.client.isPointCloudConnected();
  next.posePort = deps.client.isPoseConnected();
  next.framePort = deps.client.isFrameConnected();
  setState(std::move(next));
}

void ForwardingServiceController::makeDeviceApi(const QString& text) {
  // Raised for an invalid address too, so a pending poll of the previous scanner cannot fill in
  // its running state or code.
  ++epoch;
  if (!isIpAddress(text)) {
    // The address is kept for the field, but no request leaves for it.
    qCWarning(forwardLog) << "scanner address is no IP address:" << text;
    // A present but null API differs from none at all: polling goes on and clears the running
    // state and code, and start can name the missing address as its reason.
    api.emplace(nullptr);
    return;
  }
  auto made = std::make_shared<SorvikApi>(deps.http, deps.api);
  made->setIp(text.trimmed());
  api.emplace(std::move(made));
}

void ForwardingServiceController::connect() {
  const QString host = state.address.trimmed();
  // Set before the ports open, so the first payload already has a receiver.
  deps.client.setPayloadCallback(deps.onReceivedTcpData);
  if (isIpAddress(host)) {
    deps.client.connect(host);
  } else {
    qCWarning(forwardLog) << "data ports not opened: the address is no IP address:" << host;
  }
  State next = state;
  // Set whatever the address was: it locks the address field and makes the toggle disconnect next.
  // The real port states come through syncPorts.
  next.connected = true;
  setState(std::move(next));
  if (deps.window.isWindowOpened && !deps.window.isWindowOpened() &&
      deps.window.openPreviewWindow) {
    deps.window.openPreviewWindow();
  }
  // Must come before getSnCode, which asks whichever API is current.
  makeDeviceApi(state.address);
  getSnCode();
}

void ForwardingServiceController::disconnect() {
  detach(disconnectAsync());
}

void ForwardingServiceController::toggleConnection() {
  if (state.connected) {
    disconnect();
  } else {
    connect();
  }
}

// Ends the data link and closes the viewer, but keeps the API object, so the stream service is not
// stopped and its status is still polled.
QCoro::Task<> ForwardingServiceController::disconnectAsync() {
  // The client closes its sockets at once; nothing is left to wait for.
  deps.client.disconnect();
  State next = state;
  next.connected = false;
  setState(std::move(next));
  if (deps.window.closePreviewWindow) deps.window.closePreviewWindow();
  co_return;
}

void ForwardingServiceController::setDevice(const SlamNetworkDevice& device) {
  State next = state;
  next.address = device.host;
  // Shows the card's serial until the scanner's own answer replaces it; if that request fails,
  // this one stays.
  next.serial = device.serial;
  setState(std::move(next));
  makeDeviceApi(device.host);
  getSnCode();
}

void ForwardingServiceController::chooseDevice(const QString& serial, const QString& host) {
  deps.toasts.showToastFor(QString::fromUtf8(switchingDeviceText),
                           deps.settings.switchToastDuration);
  // setDevice reads just the host and serial, so the port is left at 0.
  setDevice({.serial = serial, .host = host, .port = 0});
}

void ForwardingServiceController::getSnCode() {
  detach(fetchSnCode());
}

OwnedTask<> ForwardingServiceController::fetchSnCode() {
  if (!api || !*api) co_return;
  // This copy keeps the API alive while the request waits, even if a new address replaces the
  // member, and identifies it afterwards.
  const std::shared_ptr<SorvikApi> service = *api;
  const ResultData result = co_await service->getSnCode();
  if (!result.isSuccess()) co_return;
  // An answer for an address that is no longer the chosen one is dropped.
  if (!api || *api != service) co_return;
  State next = state;
  next.serial = dataText(result, QStringLiteral("serialNo"));
  setState(std::move(next));
}

void ForwardingServiceController::setServiceOn(bool on) {
  if (on) {
    detach(start());
  } else {
    detach(stop());
  }
}

OwnedTask<> ForwardingServiceController::start() {
  const auto fail = [this](const QString& reason) {
    deps.snackbar.showSnackbar(QString::fromUtf8(startFailedTitle),
                               QString::fromUtf8(startFailedPrefix) + reason);
  };
  if (!api) {
    fail(QString());
    co_return;
  }
  if (!*api) {
    fail(QStringLiteral("no scanner address"));
    co_return;
  }
  const std::shared_ptr<SorvikApi> service = *api;
  const ResultData result = co_await service->startStreamService();
  if (!result.isSuccess()) {
    qCWarning(forwardLog) << "stream service did not start on" << service->origin() << ":"
                          << result.state.message.value_or(QString());
    fail(result.state.message.value_or(QString()));
    co_return;
  }
  // The link code is the remote operator's key: the log only says one came.
  qCInfo(forwardLog) << "stream service started on" << service->origin() << "code"
                     << (dataText(result, QStringLiteral("code")).isEmpty() ? "absent"
                                                                            : "present (masked)");
  // A poll sent before the start may still answer "not running". Sent in epoch 4 and answered in
  // epoch 5, it is dropped instead of undoing the state set below.
  ++epoch;
  State next = state;
  next.running = true;
  next.code = dataText(result, QStringLiteral("code"));
  setState(std::move(next));
}

OwnedTask<> ForwardingServiceController::stop() {
  if (!api || !*api) co_return;
  const std::shared_ptr<SorvikApi> service = *api;
  // The next poll shows the new state.
  (void)co_await service->stopStreamService();
}

OwnedTask<> ForwardingServiceController::onWindowClose() {
  co_await stop();
}

void ForwardingServiceController::copyToClipboard() const {
  QGuiApplication::clipboard()->setText(copyText());
}

// Single shots that re-arm themselves, timed from tick to tick and not from the answer. With the
// default 1000 ms period, a request sent at 1000 ms and still waiting makes the 2000 ms tick pass
// without a new one.
void ForwardingServiceController::schedulePoll() {
  pollTimer = deps.timers.startSingleShot(deps.settings.pollPeriod, [this] {
    pollTimer.reset();
    if (closed) return;
    // One poll at a time: a scanner slower than the period is not asked twice.
    if (!pollInFlight && api) detach(poll());
    schedulePoll();
  });
}

OwnedTask<> ForwardingServiceController::poll() {
  const quint64 askedIn = epoch;
  const std::shared_ptr<SorvikApi> service = api ? *api : nullptr;
  // Stands as the result when there is no API, so that case takes the same failure path below
  // without a request.
  ResultData result = ResultData::error(RpcState::error(QStringLiteral("no scanner address")));
  if (service) {
    pollInFlight = true;
    CancelToken token;
    // Bounds the wait: a request that never ended would leave pollInFlight set, and schedulePoll
    // would not ask again.
    const TimerSource::Handle timeout = deps.timers.startSingleShot(
        deps.settings.pollTimeout, [token]() mutable { token.cancel(QStringLiteral("timeout")); });
    result = co_await service->getStreamStatus(token);
    deps.timers.cancel(timeout);
    // Cleared before the epoch check, so a dropped answer does not block later polls.
    pollInFlight = false;
  }
  if (closed || askedIn != epoch) co_return;
  State next = state;
  if (result.isSuccess()) {
    next.running = result.data && result.data->isObject() &&
                   result.data->toObject().value(QStringLiteral("is_running")).toBool();
    next.code = dataText(result, QStringLiteral("code"));
  } else {
    // A failed or timed-out request counts as not running, and its code is cleared so that no
    // stale one can be copied.
    next.running = false;
    next.code.clear();
  }
  setState(std::move(next));
}

}  // namespace veyrun
