#pragma once

#include "ui/home/PreviewSubscriber.h"

namespace veyrun {

// PreviewSubscriber on the app's one MQTT preview subscriber.
class SubscriptionClientSubscriber final : public PreviewSubscriber {
 public:
  void init() override;
  [[nodiscard]] QCoro::Task<Result<void, PreviewSubscribeError>> subscribe(
      QString sn, QString modelName) override;
  void unsubscribe() override;
  [[nodiscard]] Subscription watchProblem(std::function<void(const BrokerProblem&)> fn) override;
};

}  // namespace veyrun
