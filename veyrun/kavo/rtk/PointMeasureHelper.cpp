/*
 * Averages fixed-solution GGA records from the device into one point. The state moves from idle
 * through measuring to end and never back, so one object serves one measurement. Listening begins
 * at construction, but records count only after start.
 */
#include "kavo/rtk/PointMeasureHelper.h"

#include "kavo/rtk/core/RtkConsole.h"
#include "kavo/rtk/device/KavoDevice.h"
#include "utils/NumberText.h"

namespace kavo {

QString GpsPoint::toString() const {
  return QStringLiteral("GpsPoint{lat: ") + veyrun::numberText(lat) + QStringLiteral(", lon: ") +
         veyrun::numberText(lon) + QStringLiteral(", alt: ") + veyrun::numberText(alt) +
         QStringLiteral("}");
}

PointMeasureHelper::PointMeasureHelper(KavoDevice& device)
    : subscription(device.records().listen([this](const InfoPtr& record) { onRecord(record); })) {}

PointMeasureHelper::~PointMeasureHelper() {
  subscription.cancel();
}

void PointMeasureHelper::start(int wanted, MeasureCallbacks given) {
  // A second start is ignored, also after the end. A wanted count of 0 or less ends with the first
  // accepted sample.
  if (measureState != MeasureState::idle) return;
  total = wanted;
  samples.clear();
  callbacks = std::move(given);
  measureState = MeasureState::measuring;
}

// Cancelling while idle also ends the object, so a later start does nothing.
void PointMeasureHelper::cancel() {
  // An ended measurement has told its end already; a late cancel must not undo a result.
  if (measureState == MeasureState::end) return;
  measureState = MeasureState::end;
  destroy();
  if (callbacks.onError) callbacks.onError(MeasureError::cancel);
  qCDebug(rtkConsole).noquote() << "PointMeasureHelper:cancel";
}

void PointMeasureHelper::destroy() {
  qCDebug(rtkConsole).noquote() << "PointMeasureHelper:destroy";
  subscription.cancel();
  samples.clear();
}

// Needs at least one sample, since none would give 0/0, and samples whose position fields are set,
// as onRecord ensures.
GpsPoint PointMeasureHelper::averagePoint(
    const std::vector<std::shared_ptr<const GPGGA>>& samples) {
  double latSum = 0;
  double lonSum = 0;
  double heightSum = 0;
  for (const auto& sample : samples) {
    latSum += *sample->latitude;
    lonSum += *sample->longitude;
    // Altitude plus geoid undulation gives the height above the ellipsoid: 50.0 + 8.0 = 58.0. A
    // missing undulation counts as 0.
    heightSum += *sample->antennaAltitude + sample->undulation.value_or(0.0);
  }
  const auto n = static_cast<double>(samples.size());
  const GpsPoint point{.lat = latSum / n, .lon = lonSum / n, .alt = heightSum / n};
  qCDebug(rtkConsole).noquote() << "PointMeasureHelper:result:" + point.toString();
  return point;
}

void PointMeasureHelper::onRecord(const InfoPtr& record) {
  if (measureState != MeasureState::measuring) return;
  auto gga = std::dynamic_pointer_cast<const GPGGA>(record);
  // Other records are skipped without ending the measurement: with a total of 3, fixed, float,
  // fixed, fixed completes on the fourth.
  if (!gga || gga->quality != GpsState::fixedSolution || !gga->latitude || !gga->longitude ||
      !gga->antennaAltitude) {
    return;
  }
  samples.push_back(gga);
  qCDebug(rtkConsole).noquote() << "PointMeasureHelper:info:" + gga->toString();
  const int count = static_cast<int>(samples.size());
  // Progress is told for the last sample too, so a total of 3 reports 3 of 3 before the result.
  if (callbacks.onProgress) callbacks.onProgress(count, total);
  // The last sample completes the measurement: a link that falls silent after it must not
  // lose the point.
  if (count < total) return;
  measureState = MeasureState::end;
  // The average must come before destroy(), which clears the samples.
  const GpsPoint point = averagePoint(samples);
  // The callbacks may destroy this sampler's owner's hold on it; keep what is needed first.
  auto onResult = callbacks.onResult;
  qCDebug(rtkConsole).noquote() << "PointMeasureHelper:_onResult:" + gga->toString();
  destroy();
  if (onResult) onResult(point);
}

// The lambda captures nothing, but each sampler it makes subscribes to the given device at once.
PointMeasurerFactory PointMeasureHelper::factory() {
  return [](KavoDevice& device) -> std::unique_ptr<PointMeasurer> {
    return std::make_unique<PointMeasureHelper>(device);
  };
}

}  // namespace kavo
