#pragma once

#include <functional>

#include <QString>

#include "kavo/ui/KavoToast.h"
#include "kavo/ui/measure/PointMeasureBloc.h"
#include "utils/Observable.h"

namespace veyrun {
class ToastService;
}

namespace kavo {

class SpeechEngine;

// The localised text of a measurement error.
[[nodiscard]] QString errorDescription(Error error);
// The toast level of a measurement error: a point that could not be stored is an error, the
// rest are warnings.
[[nodiscard]] HintLevel errorLevel(Error error);

// What the measurement page does with its controller's messages: a console line for each;
// after a success it speaks and shows "saved", opens the new point and advances the name;
// an error shows its text. The page's dialog follows the messages itself. UI thread only.
class PointMeasureFeedback {
 public:
  struct Deps {
    PointMeasureBloc& bloc;
    SpeechEngine& speech;
    veyrun::ToastService& toasts;
    // Opens the detail page of the stored point in place of the progress dialog.
    std::function<void(const QString& pointId)> openPoint;
  };

  explicit PointMeasureFeedback(Deps deps);
  PointMeasureFeedback(const PointMeasureFeedback&) = delete;
  PointMeasureFeedback& operator=(const PointMeasureFeedback&) = delete;

 private:
  void onMessage(const PointMeasureMessage& message);

  Deps deps;
  veyrun::Subscription subscription;
};

}  // namespace kavo
