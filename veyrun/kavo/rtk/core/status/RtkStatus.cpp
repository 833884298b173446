/*
 * Folds decoded records into one status object and publishes it when a record was used. Each
 * record passes through apply, which updates the matching part and notes it in changed. APN and
 * operator records also queue a check that runs later and touches only the APN error bit. Because
 * that check can outlast the status, it holds a weak handle to it and locks the handle before each
 * use.
 */
#include "kavo/rtk/core/status/RtkStatus.h"

#include <exception>

#include <QCoreApplication>
#include <QMetaObject>

#include "kavo/rtk/core/RtkConsole.h"
#include "kavo/rtk/core/status/ApnCheck.h"

namespace kavo {
namespace {
// Bit positions in the error code: "96" is 32 + 64, so it sets both bit 5 and bit 6.
constexpr int simCardBit = 5;
constexpr int dataBit = 6;
}  // namespace

RtkStatus::RtkStatus(ApnDatabase& database) : database(database) {}

veyrun::Subscription RtkStatus::listen(std::function<void(const RtkStatus&)> onStatus) {
  return controller.listen(
      [onStatus = std::move(onStatus)](const RtkStatus* status) { onStatus(*status); });
}

void RtkStatus::updateStatusFromInfo(const InfoPtr& info) {
  if (!info) return;
  // If apply throws, nothing is published, but whatever it had already assigned stays.
  try {
    if (apply(*info)) controller.add(this);
  } catch (const std::exception& error) {
    qCWarning(rtkConsole) << "status update failed:" << error.what();
  }
}

bool RtkStatus::apply(const BaseInfo& info) {
  if (const auto* gga = exactly<GPGGA>(info)) {
    gnssStatus.updateWithGpgga(*gga);
    changed = RtkStatusPart::GnssStatus;
  } else if (const auto* gsa = exactly<Gpgsa>(info)) {
    gnssStatus.updateWithGpgsa(*gsa);
    changed = RtkStatusPart::GnssStatus;
  } else if (const auto* error = exactly<ErrorInfo>(info)) {
    lastError = *error;
    updateNetwork(*error);
    // Any other mode, or none, keeps the previous work mode.
    if (error->mode == 0) mode = WorkMode::changing;
    if (error->mode == 1) mode = WorkMode::mobile;
    if (error->mode == 2) mode = WorkMode::static_;
    // Must come after updateNetwork, which sets changed to NetworkState; listeners are told
    // ErrorInfo although the network part may differ too.
    changed = RtkStatusPart::ErrorInfo;
  } else if (const auto* gsv = exactly<GSV>(info)) {
    updateSatellites(*gsv);
    changed = RtkStatusPart::GSV;
  } else if (const auto* apn = exactly<ApnInfo>(info)) {
    networkState =
        networkState.copyWith({.quality = std::nullopt, .apn = *apn, .mccMnc = std::nullopt});
    changed = RtkStatusPart::NetworkState;
    scheduleApnCheck();
  } else if (const auto* mccMnc = exactly<MccMnc>(info)) {
    networkState =
        networkState.copyWith({.quality = std::nullopt, .apn = std::nullopt, .mccMnc = *mccMnc});
    changed = RtkStatusPart::NetworkState;
    scheduleApnCheck();
  } else {
    return false;
  }
  return true;
}

void RtkStatus::updateNetwork(const ErrorInfo& info) {
  // A report without a signal keeps the old quality, but the two error bits below are rewritten by
  // every report.
  networkState =
      networkState.copyWith({.quality = info.signal, .apn = std::nullopt, .mccMnc = std::nullopt});
  if (info.hasError(simCardBit)) {
    networkState.add(NetworkError::simCard);
  } else {
    networkState.remove(NetworkError::simCard);
  }
  if (info.hasError(dataBit)) {
    networkState.add(NetworkError::data);
  } else {
    networkState.remove(NetworkError::data);
  }
  changed = RtkStatusPart::NetworkState;
}

void RtkStatus::updateSatellites(const GSV& gsv) {
  const auto previous = lastGsv.find(gsv.system);
  // A cycle starts anew when the message number fails to rise or the count differs. Messages 1, 2
  // and 3 of 3 are appended; the next 1 clears the list, because 3 >= 1.
  const bool newCycle = previous == lastGsv.end() ||
                        previous->second.messageCount != gsv.messageCount ||
                        previous->second.messageNumber >= gsv.messageNumber;
  auto& list = satellites[gsv.system];
  if (newCycle) list.clear();
  list.append(gsv.satellites);
  lastGsv.insert_or_assign(gsv.system, gsv);
}

// Queued so that the check reads the APN and operator as they are when it runs, and does nothing
// until both have arrived.
void RtkStatus::scheduleApnCheck() {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [weak = std::weak_ptr<RtkStatus*>(self)] {
        const auto alive = weak.lock();
        if (!alive) return;
        RtkStatus& status = **alive;
        const auto& network = status.networkState;
        if (!network.apn || !network.mccMnc) return;
        runApnCheck(weak, *network.apn, *network.mccMnc, &status.database);
      },
      Qt::QueuedConnection);
}

QCoro::Task<> RtkStatus::runApnCheck(std::weak_ptr<RtkStatus*> self, ApnInfo apn, MccMnc mccMnc,
                                     ApnDatabase* database) {
  const auto suits = co_await checkApnConfig(std::move(apn), std::move(mccMnc), database);
  // The status may have been destroyed during the wait, so the handle is locked again before
  // anything is written.
  const auto alive = self.lock();
  if (!alive) co_return;
  if (!suits) {
    qCWarning(rtkConsole) << "APN check failed; the APN state stays as it was";
    co_return;
  }
  if (*suits) {
    (*alive)->networkState.remove(NetworkError::apn);
  } else {
    (*alive)->networkState.add(NetworkError::apn);
  }
}

}  // namespace kavo
