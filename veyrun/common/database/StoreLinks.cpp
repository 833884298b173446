// Links, lists and the records without a primary key, reached by their rowids.
#include "common/database/ObjectStore.h"
#include "common/database/SchemaMigrator.h"
#include "common/database/SqliteConnection.h"
#include "common/database/SqliteStatement.h"
#include "common/database/StoreWriter.h"

namespace veyrun {
namespace {

// Names the columns in declared order, so that position i in a result row belongs to field i of
// the schema.
QString fieldList(const TableSchema& table) {
  QStringList names;
  for (const auto& field : table.fields) names << quoted(field.name);
  return names.join(QStringLiteral(", "));
}

// The list counts from 0 and SQLite from 1, so values[0] goes to parameter 1. The first failure
// stops the binding.
StoreResult<void> bindLinkValues(SqliteStatement& statement, const QVariantList& values) {
  for (int i = 0; i < values.size(); ++i) {
    if (auto bound = statement.bind(i + 1, values[i]); !bound) return bound;
  }
  return {};
}

// One column of the rows whose `field` equals `value`, each value once.
StoreResult<QVariantList> linkColumnWhere(SqliteConnection& connection, const QString& column,
                                          const QString& table, const QString& field,
                                          const QVariant& value) {
  // The column goes into the text as it is, so callers pass it already quoted or as the bare word
  // rowid. A NULL value matches no row, because = is never true for NULL in SQL.
  auto statement = connection.prepare(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3 = ?")
                                          .arg(column, quoted(table), quoted(field)));
  if (!statement) return tl::unexpected(statement.error());
  if (auto bound = statement->bind(1, value); !bound) return tl::unexpected(bound.error());
  QVariantList values;
  for (;;) {
    auto more = statement->step();
    if (!more) return tl::unexpected(more.error());
    if (!*more) return values;
    values << statement->value(0);
  }
}

// A table is a list when it names an owner type. The list functions below rely on its fields
// standing in the order owner, position, value.
StoreResult<void> requireListTable(const TableSchema& table) {
  if (table.listOwner.isEmpty()) {
    return failure(StoreCode::invalidQuery, table.name + QStringLiteral(" is not a list"));
  }
  return {};
}

}  // namespace

// A missing row is not an error: it gives an empty optional, while an unknown table or a failed
// read gives an error. The cached statement is handed back on return.
StoreResult<std::optional<QVariantList>> ObjectStore::rowAt(const QString& table,
                                                            qint64 rowid) const {
  auto schema = tableOf(table);
  if (!schema) return tl::unexpected(schema.error());
  // Points read their forms by rowid one by one: the statement is kept for the next.
  auto statement = connection->cached(
      QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(fieldList(**schema), quoted(table)));
  if (!statement) return tl::unexpected(statement.error());
  if (auto bound = (*statement)->bind(1, rowid); !bound) return tl::unexpected(bound.error());
  auto found = readRows(**statement, **schema);
  if (!found) return tl::unexpected(found.error());
  if (found->empty()) return std::optional<QVariantList>();
  return std::optional<QVariantList>(std::move(found->front()));
}

// Reads one owner's items in ascending position, the order in which setList() wrote them. An owner
// without items gives an empty list.
StoreResult<QVariantList> ObjectStore::listValues(const QString& listTable,
                                                  const QVariant& owner) const {
  auto schema = tableOf(listTable);
  if (!schema) return tl::unexpected(schema.error());
  if (auto list = requireListTable(**schema); !list) return tl::unexpected(list.error());
  auto items = rows({listTable,
                     {{QStringLiteral("owner"), FilterOp::equal, owner}},
                     QStringLiteral("position"),
                     true});
  if (!items) return tl::unexpected(items.error());
  QVariantList values;
  values.reserve(qsizetype(items->size()));
  // Index 2 is the value, after owner and position.
  for (const auto& item : *items) values << item.value(2);
  return values;
}

// Overwrites an existing row and never inserts: false means that no row has this rowid. The row
// needs one value for each declared field, and all of them are checked before any SQL runs.
StoreResult<bool> StoreWriter::putRowAt(const QString& table, qint64 rowid,
                                        const QVariantList& row) {
  auto schema = store.tableOf(table);
  if (!schema) return tl::unexpected(schema.error());
  const TableSchema& declared = **schema;
  // Changes in a table with a primary key are reported by that key, so addressing its rows by
  // rowid is refused.
  if (declared.primaryKey()) {
    return failure(StoreCode::invalidQuery, table + QStringLiteral(" has a primary key"));
  }
  if (row.size() != qsizetype(declared.fields.size())) {
    return failure(StoreCode::invalidRecord, QStringLiteral("%1 needs %2 values, not %3")
                                                 .arg(table)
                                                 .arg(declared.fields.size())
                                                 .arg(row.size()));
  }
  QVariantList values;
  QStringList sets;
  for (int i = 0; i < row.size(); ++i) {
    auto value = store.checkValue(declared.fields[size_t(i)], row[i]);
    if (!value) return tl::unexpected(value.error());
    values << *value;
    sets << quoted(declared.fields[size_t(i)].name) + QStringLiteral(" = ?");
  }
  // The rowid is bound last because its placeholder follows the SET list. With two fields a and b
  // the text is SET "a" = ?, "b" = ? WHERE rowid = ?, so the rowid is parameter 3.
  values << rowid;
  auto statement = store.connection->prepare(
      QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoted(table), sets.join(", ")));
  if (!statement) return tl::unexpected(statement.error());
  if (auto bound = bindLinkValues(*statement, values); !bound) return tl::unexpected(bound.error());
  if (auto ran = statement->run(); !ran) return tl::unexpected(ran.error());
  // SQLite counts the rows matched, so writing the same values again still counts as a change.
  const bool updated = store.connection->changes() > 0;
  if (updated) done[table].changed << QVariant(rowid);
  return updated;
}

// Deletes the row first and then clears what pointed at it. False means there was no such row, and
// then nothing is recorded or detached.
StoreResult<bool> StoreWriter::removeRowAt(const QString& table, qint64 rowid) {
  auto schema = store.tableOf(table);
  if (!schema) return tl::unexpected(schema.error());
  if ((*schema)->primaryKey()) {
    return failure(StoreCode::invalidQuery, table + QStringLiteral(" has a primary key"));
  }
  auto statement = store.connection->prepare(
      QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(table)));
  if (!statement) return tl::unexpected(statement.error());
  if (auto bound = statement->bind(1, rowid); !bound) return tl::unexpected(bound.error());
  if (auto ran = statement->run(); !ran) return tl::unexpected(ran.error());
  // Must be read before detach(), whose own statements replace the count.
  const bool removed = store.connection->changes() > 0;
  if (removed) {
    done[table].deleted << QVariant(rowid);
    // For a table without a primary key the rowid is the key that links and list owners hold.
    if (auto detached = detach(**schema, QVariant(rowid)); !detached) {
      return tl::unexpected(detached.error());
    }
  }
  return removed;
}

// Replaces the owner's whole list: the old items are deleted and the new ones inserted. An empty
// list of values just removes the items.
StoreResult<void> StoreWriter::setList(const QString& listTable, const QVariant& owner,
                                       const QVariantList& values) {
  auto schema = store.tableOf(listTable);
  if (!schema) return tl::unexpected(schema.error());
  const TableSchema& declared = **schema;
  if (auto list = requireListTable(declared); !list) return list;
  auto ownerKey = store.checkValue(declared.fields[0], owner);
  if (!ownerKey) return tl::unexpected(ownerKey.error());
  QVariantList checked;
  // The values are checked before the delete, so one that does not fit leaves the old list
  // untouched.
  for (const QVariant& value : values) {
    auto item = store.checkValue(declared.fields[2], value);
    if (!item) return tl::unexpected(item.error());
    checked << *item;
  }
  auto cleared = store.connection->prepare(
      QStringLiteral("DELETE FROM %1 WHERE \"owner\" = ?").arg(quoted(listTable)));
  if (!cleared) return tl::unexpected(cleared.error());
  if (auto bound = cleared->bind(1, *ownerKey); !bound) return bound;
  if (auto ran = cleared->run(); !ran) return ran;
  auto insert = store.connection->prepare(
      QStringLiteral("INSERT INTO %1 (\"owner\", \"position\", \"value\") VALUES (?, ?, ?)")
          .arg(quoted(listTable)));
  if (!insert) return tl::unexpected(insert.error());
  // Positions count from 0: the values x and y become the rows (owner, 0, x) and (owner, 1, y).
  for (int i = 0; i < checked.size(); ++i) {
    // A statement that has been run must be reset before it can be bound again; on the first pass
    // this has no effect.
    insert->reset();
    if (auto bound = bindLinkValues(*insert, {*ownerKey, qint64(i), checked[i]}); !bound)
      return bound;
    if (auto ran = insert->run(); !ran) return ran;
  }
  // A list is reported by its owner's key and as changed, even when it is now empty. Setting it
  // twice in one write records the owner once.
  auto& changed = done[listTable].changed;
  if (!changed.contains(*ownerKey)) changed << *ownerKey;
  return {};
}

// Finds the records that hold a value in a field, named the way change reports name them: by
// primary key, or by rowid where the table has none.
StoreResult<QVariantList> StoreWriter::keysWhere(const TableSchema& table, const QString& field,
                                                 const QVariant& value) {
  // The primary key comes as an optional index into the fields.
  const auto pk = table.primaryKey();
  const QString key = pk ? quoted(table.fields[size_t(*pk)].name) : QStringLiteral("rowid");
  return linkColumnWhere(*store.connection, key, table.name, field, value);
}

// Clears the traces of a removed record from the declared tables. Its own lists are deleted, list
// items that held it are dropped, and plain links to it become NULL. Records that linked to it
// stay and are reported as changed, as are the owners of affected lists.
StoreResult<void> StoreWriter::detach(const TableSchema& removed, const QVariant& key) {
  for (const TableSchema& table : store.schema().tables) {
    if (table.listOwner == removed.name) {
      // The removed record's own lists go with it.
      auto owned = keysWhere(table, QStringLiteral("owner"), key);
      if (!owned) return tl::unexpected(owned.error());
      // Without items there is nothing to delete, and the list must not be reported as changed.
      if (owned->isEmpty()) continue;
      auto dropped = store.connection->prepare(
          QStringLiteral("DELETE FROM %1 WHERE \"owner\" = ?").arg(quoted(table.name)));
      if (!dropped) return tl::unexpected(dropped.error());
      if (auto bound = dropped->bind(1, key); !bound) return bound;
      if (auto ran = dropped->run(); !ran) return ran;
      done[table.name].changed << key;
      continue;
    }
    // A table may link to the same type through several fields, so each field is handled in a pass
    // of its own.
    for (const FieldSpec& field : table.fields) {
      if (field.linkTo != removed.name) continue;
      if (!table.listOwner.isEmpty()) {
        // A list drops the items that held the removed record; its owners' lists changed.
        auto owners = linkColumnWhere(*store.connection, QStringLiteral("\"owner\""), table.name,
                                      QStringLiteral("value"), key);
        if (!owners) return tl::unexpected(owners.error());
        // The owners are read before the delete, since afterwards no row would tell whose list had
        // held the record.
        if (owners->isEmpty()) continue;
        // The remaining items keep their positions: removing the one at 1 from 0, 1, 2 leaves 0
        // and 2, which still sort correctly.
        auto dropped = store.connection->prepare(
            QStringLiteral("DELETE FROM %1 WHERE \"value\" = ?").arg(quoted(table.name)));
        if (!dropped) return tl::unexpected(dropped.error());
        if (auto bound = dropped->bind(1, key); !bound) return bound;
        if (auto ran = dropped->run(); !ran) return ran;
        auto& changed = done[table.name].changed;
        // An owner may already be recorded by an earlier step of the same write.
        for (const QVariant& owner : *owners) {
          if (!changed.contains(owner)) changed << owner;
        }
        continue;
      }
      // A link to a removed record becomes none, so a later record that reuses its rowid
      // is never taken for it.
      auto holders = keysWhere(table, field.name, key);
      if (!holders) return tl::unexpected(holders.error());
      // The holders, too, are collected first, because a link set to NULL no longer matches the
      // key.
      if (holders->isEmpty()) continue;
      // Both %2 markers are replaced by the same field name, so only links that hold this key are
      // cleared and other rows keep theirs.
      auto cleared =
          store.connection->prepare(QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %2 = ?")
                                        .arg(quoted(table.name), quoted(field.name)));
      if (!cleared) return tl::unexpected(cleared.error());
      if (auto bound = cleared->bind(1, key); !bound) return bound;
      if (auto ran = cleared->run(); !ran) return ran;
      auto& changed = done[table.name].changed;
      // A record with two links to the removed one turns up once for each field but is listed
      // once.
      for (const QVariant& holder : *holders) {
        if (!changed.contains(holder)) changed << holder;
      }
    }
  }
  return {};
}

}  // namespace veyrun
