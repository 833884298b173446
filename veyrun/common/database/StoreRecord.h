#pragma once

#include <concepts>

#include <QVariantList>

#include "common/database/StoreSchema.h"

namespace veyrun {

// A record type of the object store: a plain value with its declared table and
// its row form (values in field order, a null QVariant for an absent value).
template <class T>
concept StoreRecord = requires(const T& record, const QVariantList& row) {
  { T::tableSchema() } -> std::convertible_to<const TableSchema&>;
  { record.toRow() } -> std::convertible_to<QVariantList>;
  { T::fromRow(row) } -> std::convertible_to<T>;
};

}  // namespace veyrun
