/*
 * Keeps the latest fix quality, satellite count and error code from the receiver's status stream
 * and offers them as texts. Each status is merged into a copy of the state, and changed() fires
 * only if the copy differs, so repeated identical reports cause no redraw.
 */
#include "kavo/ui/status/KavoStatusController.h"

#include "kavo/rtk/device/ReceiverStreams.h"
#include "kavo/ui/coord/GpsStateExt.h"

namespace kavo {
namespace {

const QString unknownText = QStringLiteral("--");

}  // namespace

// The state is declared before the subscription, so it exists before a status can arrive and is
// destroyed after the subscription ends.
KavoStatusController::KavoStatusController(ReceiverStreams& receivers, QObject* parent)
    : QObject(parent),
      subscription(
          receivers.listenRtkStatus([this](const RtkStatus& status) { onStatus(status); })) {}

KavoStatusController::~KavoStatusController() = default;

QString KavoStatusController::qualityText() const {
  return state.quality ? GpsStateExt::displayName(*state.quality) : unknownText;
}

// A count of 0 is a known value and shows as "0", unlike an error code of 0.
QString KavoStatusController::satellitesText() const {
  return state.sats ? QString::number(*state.sats) : unknownText;
}

QString KavoStatusController::errorText() const {
  return state.errorCode && *state.errorCode != 0 ? QString::number(*state.errorCode) : unknownText;
}

void KavoStatusController::onStatus(const RtkStatus& status) {
  State next = state;
  next.quality = status.gnss().quality;
  next.sats = status.gnss().sats;
  // The code is taken from error reports alone; other updates keep the last one. "5" gives 5, and
  // a missing or non-numeric code gives 0, which errorText() shows as dashes.
  if (status.lastUpdated() == RtkStatusPart::ErrorInfo) {
    bool ok = false;
    const qulonglong code = status.errorInfo().errorCode1.value_or(QString()).toULongLong(&ok);
    next.errorCode = ok ? std::optional<qulonglong>(code) : std::optional<qulonglong>(0);
  }
  if (next == state) return;
  state = next;
  Q_EMIT changed();
}

}  // namespace kavo
