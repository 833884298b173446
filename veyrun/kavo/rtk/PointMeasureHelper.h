#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "kavo/rtk/core/model/NmeaRecords.h"
#include "kavo/rtk/device/PointMeasure.h"
#include "utils/Observable.h"

namespace kavo {

class KavoDevice;

// The mean of the fixed samples: degrees (south and west negative) and metres above the
// ellipsoid.
struct GpsPoint {
  double lat = 0;
  double lon = 0;
  double alt = 0;
  bool operator==(const GpsPoint&) const = default;
  [[nodiscard]] QString toString() const;
};

// One point measurement on one receiver: from `start` on it keeps the GGA records of a fixed
// RTK solution with a position and an altitude, and the `total`-th one completes it with the
// plain mean of them. It ends once, by its result or by `cancel`; after that it reports
// nothing more. UI thread only.
class PointMeasureHelper final : public PointMeasurer {
 public:
  // Listens to the receiver's records at once; the receiver outlives the sampler.
  explicit PointMeasureHelper(KavoDevice& device);
  ~PointMeasureHelper() override;

  void start(int total, MeasureCallbacks callbacks) override;
  void cancel() override;
  void destroy() override;

  [[nodiscard]] MeasureState state() const { return measureState; }
  // The mean of the samples in list order; an absent separation counts as 0.
  [[nodiscard]] static GpsPoint averagePoint(
      const std::vector<std::shared_ptr<const GPGGA>>& samples);

  // The factory the repository makes its measurements with.
  [[nodiscard]] static PointMeasurerFactory factory();

 private:
  void onRecord(const InfoPtr& record);

  veyrun::Subscription subscription;
  MeasureState measureState = MeasureState::idle;
  int total = 0;
  std::vector<std::shared_ptr<const GPGGA>> samples;
  MeasureCallbacks callbacks;
};

}  // namespace kavo
