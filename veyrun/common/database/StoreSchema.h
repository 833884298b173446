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
  // A link: the record type whose key this field holds (its rowid for a type without a
  // primary key, so the field is then an integer). Removing that record clears the link.
  QString linkTo = {};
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
  // A list table: the record type whose ordered list property it keeps (see listOf).
  QString listOwner = {};
  bool operator==(const TableSchema&) const = default;

  // The table of an ordered list property of `owner`: one row per item with the owner's key,
  // the item's position and its value (a link when linkTo names a record type). Its changes
  // carry the owner's key, once per write that replaced the owner's list.
  [[nodiscard]] static TableSchema listOf(const TableSchema& owner, const QString& property,
                                          FieldType valueType, const QString& linkTo = {}) {
    const auto pk = owner.primaryKey();
    const FieldType ownerType = pk ? owner.fields[size_t(*pk)].type : FieldType::integer;
    return {owner.name + QStringLiteral("_") + property,
            {{QStringLiteral("owner"), ownerType, true, false},
             {QStringLiteral("position"), FieldType::integer, true, false},
             {QStringLiteral("value"), valueType, true, false, linkTo}},
            {{owner.name + QStringLiteral("_") + property + QStringLiteral("_owner"),
              {QStringLiteral("owner")}}},
            owner.name};
  }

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
