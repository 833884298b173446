/*
 * Feeds the NTRIP status panel from two independent sources: asynchronous settings reads, and a
 * one-shot timer that re-arms itself to sample the status bits. Both change a copy of the state
 * and hand it to setState, which signals only a real difference. onInit starts the reads, the save
 * subscription and the timer; onClose ends the last two.
 */
#include "ui/settings/rtk/RtkNtripStatusController.h"

#include <QDebug>

#include "slam/controllers/SlamDevice.h"
#include "slam/controllers/SlamSeries2nd.h"
#include "slam/service/SlamApi.h"
#include "ui/settings/rtk/RtkEventBus.h"
#include "utils/Detached.h"

namespace veyrun {

namespace {

const QString noSettings = QStringLiteral("--");

}  // namespace

RtkNtripStatusController::RtkNtripStatusController(SlamDevice* device, TimerSource& timers,
                                                   QObject* parent)
    : QObject(parent), device(device), timers(timers) {}

RtkNtripStatusController::~RtkNtripStatusController() {
  // Covers destruction without onClose, which otherwise has already emptied the handle.
  if (poll) timers.cancel(*poll);
}

void RtkNtripStatusController::onInit() {
  detach(getRtkSettings());
  saves = rtkEventBus().listen([this](const RtkSettingsChanged&) { detach(getRtkSettings()); });
  schedulePoll();
}

void RtkNtripStatusController::onReady() {
  checkRtkStatus();
}

void RtkNtripStatusController::onClose() {
  closed = true;
  saves.cancel();
  if (poll) timers.cancel(*poll);
  poll.reset();
}

void RtkNtripStatusController::schedulePoll() {
  poll = timers.startSingleShot(pollPeriod, [this] {
    // The fired timer's handle is dropped first, so onClose and the destructor cancel only a timer
    // still pending.
    poll.reset();
    if (closed) return;
    checkRtkStatus();
    schedulePoll();
  });
}

OwnedTask<> RtkNtripStatusController::getRtkSettings() {
  if (!device) {
    qDebug() << "getRtkSettings:"
             << "no scanner for the settings page";
    co_return;
  }
  // A reload after a save may overlap an older read; the older answer is stale.
  const quint64 ticket = ++newestRequest;
  // The scanner is used only before the suspension, since it may be gone when the answer comes.
  auto request = device->apiService().getRtkSettings();
  const ResultData result = co_await std::move(request);
  // With reads 1 and 2 in flight, the answer to 1 finds newestRequest at 2 and is dropped, even if
  // it comes last.
  if (ticket != newestRequest) co_return;
  if (!result.data) {
    setSettings(std::nullopt);
    co_return;
  }
  auto read = RtkSettings::fromJson(*result.data);
  if (!read) {
    qDebug() << "getRtkSettings:" << read.error().detail;
    setSettings(std::nullopt);
    co_return;
  }
  setSettings(std::move(*read));
}

void RtkNtripStatusController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

void RtkNtripStatusController::setSettings(std::optional<RtkSettings> settings) {
  State next = state;
  next.settings = std::move(settings);
  setState(std::move(next));
}

void RtkNtripStatusController::checkRtkStatus() {
  // First-generation scanners report neither bit.
  const auto* series2 = qobject_cast<SlamSeries2nd*>(device.data());
  // Also taken when the scanner is gone: the bits last read stay shown.
  if (series2 == nullptr) return;
  const auto status = series2->errorStatus();
  // Without a status both bits become false, which clears an error shown earlier.
  const bool account = status && status->codeCommon().nTripError();
  const bool timeout = status && status->codeCommon().rtcmTimeout();
  State next = state;
  next.accountError = account;
  next.correctionTimeout = timeout;
  setState(std::move(next));
}

QString RtkNtripStatusController::serverAddress() const {
  const auto& settings = state.settings;
  if (!settings) return noSettings;
  // Host "caster" and port 2101 give "caster:2101"; without a port it is "caster:", and with
  // neither just ":".
  return settings->host.value_or(QString()) + QLatin1Char(':') +
         (settings->port ? QString::number(*settings->port) : QString());
}

QString RtkNtripStatusController::username() const {
  return state.settings ? state.settings->username.value_or(QString()) : noSettings;
}

QString RtkNtripStatusController::mountPoint() const {
  return state.settings ? state.settings->mountPoint.value_or(QString()) : noSettings;
}

}  // namespace veyrun
