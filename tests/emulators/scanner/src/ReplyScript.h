#pragma once

#include <deque>
#include <map>
#include <optional>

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

 private:
  std::map<QString, std::deque<ScriptedReply>> byPath;
};

}  // namespace veyrun::emulator
