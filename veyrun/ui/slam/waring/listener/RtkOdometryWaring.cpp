/*
 * Samples the position on each tick, adds the horizontal step since the previous sample to a
 * running distance, and reports one warning or an empty list. The receiver's callbacks only store
 * the connection and the quality or zero the distance; the next tick turns that into a report. The
 * distance is shared with the title callback of each warning, so one already handed out still
 * shows the current value.
 */
#include "ui/slam/waring/listener/RtkOdometryWaring.h"

#include <cmath>

#include "app/Messages.h"

namespace veyrun {
namespace {

// Resolved against the banner's folder, where the picture sits.
constexpr auto noFixedIcon = "<img src=\"images/icon_no_fixed.svg\" width=\"20\" height=\"20\">";

QString needFixedPositionText() {
  // Taken from the critical threshold, 80, so the text follows a change of it.
  const int limit = static_cast<int>(RtkOdometryWaring::criticalFrom);
  return Messages::text(
      QStringLiteral("dialogTitleSlamNeedFixedPosition"),
      QStringLiteral("This sign represents the continuous distance of the non-fixed position of "
                     "RTK. If it exceeds %1 meters, please go to an open area to obtain a fixed "
                     "position to avoid affecting subsequent data processing.")
          .arg(limit),
      {limit});
}

}  // namespace

RtkOdometryWaring::RtkOdometryWaring(TimerSource& timers, PositionRead position,
                                     RtkReceiverFeed* receiver)
    : Waring(WaringGroup::rtkOdometry, timers), position(std::move(position)), receiver(receiver) {}

void RtkOdometryWaring::startListen() {
  startTimer([this] { tick(); });
  resetOdometry();
  if (!receiver) return;
  rtkStatusSubscription =
      receiver->gnssQualities([this](kavo::GpsState quality) { onGnssQuality(quality); });
  stateSubscription =
      receiver->connectionStates([this](bool isConnected) { connected = isConnected; });
}

void RtkOdometryWaring::stopListen() {
  rtkStatusSubscription.cancel();
  stateSubscription.cancel();
}

void RtkOdometryWaring::tick() {
  // A failed read is no sample: counting it as the origin would add the way there and back.
  const std::optional<Point3D> next = position();
  if (!next) {
    // Reports even without a position, so a change of connection or status still reaches the
    // listeners.
    setOdometry(*distance);
    return;
  }
  // A default point means no sample yet, so the first reading only sets the start. From (1, 1) to
  // (4, 5) the step is hypot(3, 4) = 5 m; height does not count.
  if (last != Point3D{}) *distance += std::hypot(next->x - last.x, next->y - last.y);
  last = *next;
  setOdometry(*distance);
}

void RtkOdometryWaring::onGnssQuality(kavo::GpsState quality) {
  if (quality == kavo::GpsState::fixedSolution) resetOdometry();
  gpsState = quality;
}

WaringLevel RtkOdometryWaring::levelFor(double metres) {
  // Tested from the highest threshold down, each bound inclusive: 56.0 is severe, 55.9 is
  // moderate.
  if (metres >= criticalFrom) return WaringLevel::critical;
  if (metres >= severeFrom) return WaringLevel::severe;
  if (metres >= moderateFrom) return WaringLevel::moderate;
  return WaringLevel::minor;
}

QString RtkOdometryWaring::distanceText(double metres) {
  return QString::number(metres, 'f', 2) + QStringLiteral(" m");
}

void RtkOdometryWaring::setOdometry(double metres) {
  currentLevel = levelFor(metres);
  // Exactly 8.0 m does not warn yet. Before the first status gpsState is empty, which also differs
  // from fixedPosition, so distance and connection alone decide then.
  const bool warns = metres > warnAbove && gpsState != kavo::GpsState::fixedPosition && connected;
  notifyListeners(warns ? WaringList{rtkOdometryWaringInfo()} : WaringList{});
}

WaringPtr RtkOdometryWaring::rtkOdometryWaringInfo() const {
  return WaringInfo::newWaring(
      currentLevel,
      {.title = {},
       .titleRich =
           [metres = distance] {
             return QStringLiteral("%1 <b>%2</b>")
                 .arg(QLatin1String(noFixedIcon), distanceText(*metres).toHtmlEscaped());
           },
       .content = {},
       .contentRich =
           [] {
             return QStringLiteral(
                        "<span style=\"background-color:#7f7f7f\">&nbsp;%1<b> xx m</b>&nbsp;"
                        "</span> %2")
                 .arg(QLatin1String(noFixedIcon), needFixedPositionText().toHtmlEscaped());
           }});
}

}  // namespace veyrun
