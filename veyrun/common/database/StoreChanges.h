#pragma once

#include <map>

#include <QMetaType>
#include <QString>
#include <QVariantList>

namespace veyrun {

// The primary keys one committed write touched in one record type.
struct TableChanges {
  QVariantList inserted;
  QVariantList changed;
  QVariantList deleted;
  bool operator==(const TableChanges&) const = default;
};

// Per record type (table name) what one committed write transaction did.
using StoreChanges = std::map<QString, TableChanges>;

}  // namespace veyrun

Q_DECLARE_METATYPE(veyrun::StoreChanges)
