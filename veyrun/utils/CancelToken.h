#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include "utils/Observable.h"

namespace veyrun {

// Lets a caller end a pending scanner request with a reason text. Copies share
// one state; cancelling twice keeps the first reason.
class CancelToken {
 public:
  CancelToken();

  void cancel(const QString& reason);
  [[nodiscard]] bool isCancelled() const { return state->value().has_value(); }
  [[nodiscard]] std::optional<QString> reason() const { return state->value(); }
  // Called once, synchronously, when the token is cancelled.
  [[nodiscard]] Subscription onCancel(std::function<void(const QString& reason)> fn) const;

 private:
  std::shared_ptr<Observable<std::optional<QString>>> state;
};

}  // namespace veyrun
