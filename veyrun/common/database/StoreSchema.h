#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

namespace veyrun {

// The value kinds a declared field can hold.
enum class FieldType { integer, real, text, boolean, dateTime };

struct FieldSpec {
  QString name;
  FieldType type = FieldType::text;
  bool required = false;
  bool primaryKey = false;
  bool operator==(const FieldSpec&) const = default;
};

struct IndexSpec {
  QString name;
  QStringList fields;
  bool operator==(const IndexSpec&) const = default;
};

// One record type: its table, its ordered fields and its indexes.
struct TableSchema {
  QString name;
  std::vector<FieldSpec> fields;
  std::vector<IndexSpec> indexes;
  bool operator==(const TableSchema&) const = default;

  // The position of a field, none when it is not declared.
  [[nodiscard]] std::optional<int> indexOf(const QString& field) const {
    for (int i = 0; i < int(fields.size()); ++i) {
      if (fields[size_t(i)].name == field) return i;
    }
    return std::nullopt;
  }
  // The primary-key field's position; none for a type without one.
  [[nodiscard]] std::optional<int> primaryKey() const {
    for (int i = 0; i < int(fields.size()); ++i) {
      if (fields[size_t(i)].primaryKey) return i;
    }
    return std::nullopt;
  }
};

// A whole store: its schema version (kept in PRAGMA user_version) and record types.
struct StoreSchema {
  int version = 1;
  std::vector<TableSchema> tables;
  bool operator==(const StoreSchema&) const = default;

  [[nodiscard]] const TableSchema* table(const QString& name) const {
    for (const auto& table : tables) {
      if (table.name == name) return &table;
    }
    return nullptr;
  }
};

}  // namespace veyrun
