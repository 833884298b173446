#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "channel/HostError.h"
#include "slam/controllers/WifiControl.h"

namespace veyrun::test {

// The Wi-Fi layer as a test scripts it: the facts it answers, a platform error on reading the
// name, Wi-Fi switched off, the joins it was asked for, and connectivity notices on cue.
struct ScriptedWifi : WifiControl {
  QCoro::Task<std::optional<QString>> currentWifiName() override {
    ++nameReads;
    if (nameError) throw *nameError;
    co_return copyOf(current);
  }
  QCoro::Task<std::optional<QString>> currentBssid() override { co_return copyOf(bssid); }
  QCoro::Task<std::optional<QString>> currentIpv4Address() override { co_return copyOf(address); }
  QCoro::Task<bool> isWifiEnabled() override { co_return enabled; }
  QCoro::Task<bool> enableWifi() override {
    ++enableRequests;
    enabled = true;
    co_return true;
  }
  QCoro::Task<bool> joinWpa(WifiJoinRequest request) override {
    joins.push_back(request);
    joinedWhileEnabled.push_back(enabled);
    co_return joinAnswer;
  }
  WifiNotice& notice() override { return changes; }
  // One connectivity change as the platform reports it.
  void notifyChange() { emit changes.changed(); }

  std::optional<QString> current;
  std::optional<QString> bssid;
  std::optional<QString> address;
  std::optional<HostError> nameError;
  int nameReads = 0;
  bool enabled = true;
  int enableRequests = 0;
  bool joinAnswer = true;
  std::vector<WifiJoinRequest> joins;
  std::vector<bool> joinedWhileEnabled;
  WifiNotice changes;

 private:
  // GCC 12 moves a member named by co_return as if it were a local: the facts must stay.
  static std::optional<QString> copyOf(const std::optional<QString>& fact) { return fact; }
};

}  // namespace veyrun::test
