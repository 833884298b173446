/*
 * Queues scripted replies by path and hands them out first in, first out. A sticky reply stays at
 * the front, so replies queued behind it are not reached until the path is cleared.
 */
#include "ReplyScript.h"

#include <vector>

#include <QJsonArray>

namespace veyrun::emulator {

void ReplyScript::add(const QString& path, ScriptedReply reply) {
  byPath[path].push_back(std::move(reply));
}

std::optional<ScriptedReply> ReplyScript::take(const QString& path) {
  const auto found = byPath.find(path);
  if (found == byPath.end() || found->second.empty()) return std::nullopt;
  ScriptedReply reply = found->second.front();
  if (!reply.sticky) found->second.pop_front();
  return reply;
}

bool ReplyScript::load(const QJsonObject& replies) {
  // Everything is parsed before the first add, so a bad entry leaves the script as it was. A
  // single reply without an array counts as a list of one.
  std::vector<std::pair<QString, ScriptedReply>> parsed;
  for (auto it = replies.begin(); it != replies.end(); ++it) {
    const QJsonArray entries = it.value().isArray() ? it.value().toArray() : QJsonArray{it.value()};
    for (const QJsonValue& entry : entries) {
      auto reply = ScriptedReply::fromJson(entry.toObject());
      if (!entry.isObject() || !reply) return false;
      parsed.emplace_back(it.key(), std::move(*reply));
    }
  }
  for (auto& [path, reply] : parsed) add(path, std::move(reply));
  return true;
}

}  // namespace veyrun::emulator
