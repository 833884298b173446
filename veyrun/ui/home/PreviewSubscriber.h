#pragma once

#include <functional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/helper/BrokerProblem.h"
#include "utils/Observable.h"
#include "utils/Result.h"

namespace veyrun {

enum class PreviewSubscribeError {
  notConnected,  // no MQTT client yet
  failed,        // the broker refused or the client failed
};

// What the desktop preview needs of the MQTT preview subscriber.
class PreviewSubscriber {
 public:
  virtual ~PreviewSubscriber() = default;
  // Makes the app's subscriber client; once, from the console's start.
  virtual void init() = 0;
  // Subscribes the scanner's preview topics; `modelName` is the lower-case model ("quillon").
  [[nodiscard]] virtual QCoro::Task<Result<void, PreviewSubscribeError>> subscribe(
      QString sn, QString modelName) = 0;
  // Unsubscribes the topics of the last subscription; nothing without one.
  virtual void unsubscribe() = 0;
  // Calls fn now and on every change with why the client cannot subscribe; none while all is
  // well. A subscriber that never fails reports nothing.
  [[nodiscard]] virtual Subscription watchProblem(std::function<void(const BrokerProblem&)> fn) {
    (void)fn;
    return {};
  }
};

}  // namespace veyrun
