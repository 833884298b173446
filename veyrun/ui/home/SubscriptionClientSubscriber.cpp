#include "ui/home/SubscriptionClientSubscriber.h"

#include "slam/helper/SubscriptionClient.h"

namespace veyrun {

void SubscriptionClientSubscriber::init() {
  // Runs once for the app and reports through its own log; nothing here waits for it.
  SubscriptionClient::init();
}

QCoro::Task<Result<void, PreviewSubscribeError>> SubscriptionClientSubscriber::subscribe(
    QString sn, QString modelName) {
  const Result<void, SubscribeError> subscribed = SubscriptionClient::subscribe(sn, modelName);
  if (!subscribed) co_return failure(PreviewSubscribeError::failed, subscribed.error().detail);
  co_return Result<void, PreviewSubscribeError>{};
}

void SubscriptionClientSubscriber::unsubscribe() {
  SubscriptionClient::unsubscribe();
}

Subscription SubscriptionClientSubscriber::watchProblem(
    std::function<void(const BrokerProblem&)> fn) {
  return SubscriptionClient::watchProblem(std::move(fn));
}

}  // namespace veyrun
