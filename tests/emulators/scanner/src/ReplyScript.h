#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QJsonObject>
#include <QString>

#include "ScriptedReply.h"

namespace veyrun::emulator {

// Scripted replies per path, taken in sequence: a one-shot reply serves one
// request, a sticky one every request from then on.
class ReplyScript {
 public:
  void add(const QString& path, ScriptedReply reply);
  void clear(const QString& path) { byPath.erase(path); }
  void clearAll() { byPath.clear(); }
  // The reply for the next request of the path, none for the default answer.
  [[nodiscard]] std::optional<ScriptedReply> take(const QString& path);
  // {"/path": [reply, ...], ...}; false (and nothing added) when an entry is unreadable.
  [[nodiscard]] bool load(const QJsonObject& replies);

  // Answers of `held` replies wait here, in the order their requests came.
  void hold(std::function<void()> answer) { heldAnswers.push_back(std::move(answer)); }
  [[nodiscard]] std::size_t heldCount() const { return heldAnswers.size(); }
  // Sends every held answer (to the connections still open).
  void releaseHeld() {
    auto due = std::exchange(heldAnswers, {});
    for (auto& answer : due) answer();
  }

 private:
  std::map<QString, std::deque<ScriptedReply>> byPath;
  std::vector<std::function<void()>> heldAnswers;
};

}  // namespace veyrun::emulator
