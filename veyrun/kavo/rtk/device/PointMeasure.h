#pragma once

#include <functional>
#include <memory>

namespace kavo {

class KavoDevice;
// A point sampled on the receiver; the point measurement defines it.
struct GpsPoint;

enum class MeasureState { idle, measuring, end };
enum class MeasureError { noDevice, timeout, cancel };

struct MeasureCallbacks {
  std::function<void(MeasureError)> onError;
  // Samples collected and samples wanted.
  std::function<void(int, int)> onProgress;
  std::function<void(const GpsPoint&)> onResult;
};

// One point measurement on one receiver (the sampling of its fixes). UI thread only.
class PointMeasurer {
 public:
  virtual ~PointMeasurer() = default;
  // Only from the idle state: keeps the callbacks and starts sampling `total` fixes.
  virtual void start(int total, MeasureCallbacks callbacks) = 0;
  // Ends the measurement and reports cancel to its error callback.
  virtual void cancel() = 0;
  // Stops listening to the receiver and drops the samples.
  virtual void destroy() = 0;
};

// Makes the measurement for a receiver; empty until the point measurement is part of the app.
using PointMeasurerFactory = std::function<std::unique_ptr<PointMeasurer>(KavoDevice&)>;

}  // namespace kavo
