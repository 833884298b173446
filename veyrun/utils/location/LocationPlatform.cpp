/*
 * Implements the location layer on Qt Positioning, with a new source from makeSource for each use.
 * serviceEnabled only tests whether one can be made, currentPosition takes a single update from
 * one, and watchServiceStatus keeps one alive inside the returned subscription.
 */
#include "utils/location/LocationPlatform.h"

#include <QLoggingCategory>
#include <QTimer>

#include <qcoro/qcorosignal.h>

namespace veyrun {
namespace {
Q_LOGGING_CATEGORY(locationLog, "veyrun.utils.location")
constexpr std::chrono::milliseconds defaultTimeLimit{30000};
}  // namespace

QtLocationPlatform::QtLocationPlatform(SourceFactory factory) : makeSource(std::move(factory)) {
  // An empty factory would throw when called, so the default takes its place.
  if (!makeSource) {
    makeSource = [] {
      return std::unique_ptr<QGeoPositionInfoSource>(
          QGeoPositionInfoSource::createDefaultSource(nullptr));
    };
  }
}

QCoro::Task<LocationPermission> QtLocationPlatform::permission() {
  co_return LocationPermission::granted;
}

QCoro::Task<bool> QtLocationPlatform::serviceEnabled() {
  co_return makeSource() != nullptr;
}

QCoro::Task<Result<LocationPosition, LocationError>> QtLocationPlatform::currentPosition(
    std::optional<std::chrono::milliseconds> timeLimit) {
  auto source = makeSource();
  if (!source) co_return failure(LocationError::ServiceOff, QStringLiteral("no position source"));
  std::optional<QGeoPositionInfo> fix;
  std::optional<QGeoPositionInfoSource::Error> error;
  const auto limit = timeLimit.value_or(defaultTimeLimit);
  QTimer wake;  // fires at once on an answer; the margin guards a silent source
  wake.setSingleShot(true);
  // Both handlers only record the answer and restart the timer, which leaves one signal to await.
  // start(0) fires on a later turn of the event loop, so an answer given inside requestUpdate() is
  // not missed.
  QObject::connect(source.get(), &QGeoPositionInfoSource::positionUpdated,
                   [&](const QGeoPositionInfo& info) {
                     fix = info;
                     wake.start(0);
                   });
  QObject::connect(source.get(), &QGeoPositionInfoSource::errorOccurred,
                   [&](QGeoPositionInfoSource::Error e) {
                     error = e;
                     wake.start(0);
                   });
  // Started before the request, so that it cannot overwrite a start(0) from an immediate answer.
  // The default limit gives 30500 ms, leaving the source time to report its own timeout first.
  wake.start(limit + std::chrono::milliseconds(500));
  source->requestUpdate(static_cast<int>(limit.count()));
  co_await qCoro(&wake, &QTimer::timeout);
  // From here a late answer can no longer change fix or error, which the handlers hold by
  // reference.
  QObject::disconnect(source.get(), nullptr, nullptr, nullptr);
  if (fix && fix->isValid()) co_return LocationPosition::fromGeo(*fix);
  // Without an error the margin ran out in silence or the fix was invalid; both count as timed
  // out.
  if (error == QGeoPositionInfoSource::UpdateTimeoutError || !error) {
    co_return failure(LocationError::TimedOut, QStringLiteral("no position within the time limit"));
  }
  co_return failure(LocationError::Failed, QStringLiteral("position source error %1").arg(*error));
}

void QtLocationPlatform::openAppSettings() {
  qCInfo(locationLog) << "this platform has no settings page of the app";
}

Subscription QtLocationPlatform::watchServiceStatus(
    std::function<void(LocationServiceStatus)> onChange) {
  std::shared_ptr<QGeoPositionInfoSource> source = makeSource();
  if (!source) return {};
  // The handler gets a raw pointer: a shared one inside the source's own connection would keep the
  // source alive for good.
  QGeoPositionInfoSource* watched = source.get();
  QObject::connect(
      watched, &QGeoPositionInfoSource::supportedPositioningMethodsChanged, watched,
      [watched, onChange = std::move(onChange)] {
        const bool on =
            watched->supportedPositioningMethods() != QGeoPositionInfoSource::NoPositioningMethods;
        onChange(on ? LocationServiceStatus::enabled : LocationServiceStatus::disabled);
      });
  // The subscription holds the last owner; resetting it destroys the source and its connection.
  return Subscription([source = std::move(source)]() mutable { source.reset(); });
}

}  // namespace veyrun
