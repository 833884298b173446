#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QVariant>

namespace veyrun {

enum class FilterOp { equal, notEqual, less, lessOrEqual, greater, greaterOrEqual, contains };

// One condition on a declared field; the value is always bound, never spliced.
struct StoreFilter {
  QString field;
  FilterOp op = FilterOp::equal;
  QVariant value;
};

inline const QString insertionOrder = QStringLiteral("rowid");

// The records of one type that meet every filter, optionally sorted by a field.
struct StoreQuery {
  QString table;
  std::vector<StoreFilter> filters;
  // A field name, or `insertionOrder`: the order the records were first stored in.
  std::optional<QString> sortBy;
  bool ascending = true;
};

}  // namespace veyrun
