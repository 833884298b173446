#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include "slam/controllers/WifiStateService.h"

namespace veyrun::test {

// A Wi-Fi state double. The online answer comes at once, or never when unset. With `gated`, each
// name request waits until the test releases it, so events can be made to overlap.
class FakeWifiState final : public WifiStateService {
 public:
  QCoro::Task<bool> isOnline() override {
    if (!onlineAnswer) {
      // Never fires: the request stays unanswered.
      QTimer never;
      co_await qCoro(&never, &QTimer::timeout);
    }
    co_return onlineAnswer.value_or(false);
  }

  QCoro::Task<std::optional<QString>> getWifiName() override {
    ++nameReads;
    // A copy: the member must survive the read.
    if (!gated) co_return std::optional<QString>(name);
    auto gate = std::make_shared<Gate>();
    gate->timer.setSingleShot(true);
    gates.push_back(gate);
    co_await qCoro(&gate->timer, &QTimer::timeout);
    co_return gate->answer;
  }

  void release(std::size_t index, std::optional<QString> answer) {
    gates.at(index)->answer = std::move(answer);
    gates.at(index)->timer.start(0);
  }

  std::optional<bool> onlineAnswer = true;
  std::optional<QString> name;
  bool gated = false;
  int nameReads = 0;

  struct Gate {
    QTimer timer;
    std::optional<QString> answer;
  };
  std::vector<std::shared_ptr<Gate>> gates;
};

}  // namespace veyrun::test
