#pragma once

#include <map>

#include "app/Messages.h"

namespace veyrun::test {

// A catalogue of fixed texts by key, for installing through Messages::install.
class TableLookup final : public MessageLookup {
 public:
  explicit TableLookup(std::map<QString, QString> table) : table(std::move(table)) {}
  std::optional<QString> find(const QString& key) const override {
    const auto it = table.find(key);
    return it == table.end() ? std::nullopt : std::optional(it->second);
  }

 private:
  std::map<QString, QString> table;
};

}  // namespace veyrun::test
