/*
 * Turns the store's change signal into events for one record, one list or one table. A record or
 * list watch keeps a set of table and key pairs, gathered by walking links and owned lists from
 * its root, and walks again on each write to compare the written keys with both sets. A collection
 * watch skips the walk and only looks for its table's name.
 */
#include "common/database/StoreWatch.h"

#include "common/database/ObjectStore.h"

namespace veyrun {

std::unique_ptr<StoreWatch> StoreWatch::record(std::shared_ptr<ObjectStore> store, QString table,
                                               QVariant key) {
  return std::make_unique<StoreWatch>(Kind::record, std::move(store), std::move(table),
                                      std::move(key));
}

std::unique_ptr<StoreWatch> StoreWatch::collection(std::shared_ptr<ObjectStore> store,
                                                   QString table) {
  return std::make_unique<StoreWatch>(Kind::collection, std::move(store), std::move(table),
                                      QVariant());
}

std::unique_ptr<StoreWatch> StoreWatch::list(std::shared_ptr<ObjectStore> store, QString listTable,
                                             QVariant owner) {
  auto watch = std::make_unique<StoreWatch>(Kind::list, std::move(store), std::move(listTable),
                                            std::move(owner));
  // Queued so that the caller can connect to `fired` before the first event; with the watch as
  // context object, the call is dropped if the watch is destroyed first.
  QMetaObject::invokeMethod(
      watch.get(), [watch = watch.get()] { emit watch->fired({}); }, Qt::QueuedConnection);
  return watch;
}

StoreWatch::StoreWatch(Kind kind, std::shared_ptr<ObjectStore> store, QString table, QVariant key)
    : kind(kind), store(std::move(store)), table(std::move(table)), key(std::move(key)) {
  qRegisterMetaType<WatchEvent>();
  reached = reach();
  connect(this->store.get(), &ObjectStore::changed, this, &StoreWatch::onChanged);
}

void StoreWatch::reachFrom(const QString& from, const QVariant& at, Reached& into) const {
  // The pair goes in before any lookup. This ends cycles such as A to B to A, and keeps a key
  // whose record does not exist in the set, so its later insertion counts as a touch.
  if (!into.insert({from, at.toString()}).second) return;
  const TableSchema* schema = store->schema().table(from);
  if (!schema) return;
  if (!schema->listOwner.isEmpty()) {
    // Field 2 is the value column, which listOf places after owner and position.
    const QString target = schema->fields[2].linkTo;
    auto items = store->listValues(from, at);
    if (!items || target.isEmpty()) return;
    for (const QVariant& item : *items) reachFrom(target, item, into);
    return;
  }
  auto row = schema->primaryKey() ? store->findRow(from, at) : store->rowAt(from, at.toLongLong());
  if (!row || !*row) return;
  for (int i = 0; i < int(schema->fields.size()); ++i) {
    const QString& target = schema->fields[size_t(i)].linkTo;
    const QVariant& value = (**row)[i];
    if (!target.isEmpty() && !value.isNull()) reachFrom(target, value, into);
  }
  for (const TableSchema& list : store->schema().tables) {
    if (list.listOwner == from) reachFrom(list.name, at, into);
  }
}

StoreWatch::Reached StoreWatch::reach() const {
  Reached found;
  if (kind != Kind::collection) reachFrom(table, key, found);
  return found;
}

void StoreWatch::onChanged(const StoreChanges& changes) {
  if (done) return;
  if (kind == Kind::collection) {
    if (changes.contains(table)) emit fired({changes, false});
    return;
  }
  if (kind == Kind::record) {
    const auto own = changes.find(table);
    if (own != changes.end() && own->second.deleted.contains(key)) {
      // Set before emitting, so a write made by a receiver cannot fire this watch again.
      done = true;
      emit fired({changes, true});
      return;
    }
  }
  // What the record reached before this write, or reaches after it.
  Reached now = reach();
  // Both sets are needed: when a write moves a link from A to B, A is only in the old set and B
  // only in the new one.
  bool touched = false;
  for (const auto& [name, keys] : changes) {
    for (const QVariantList* list : {&keys.inserted, &keys.changed, &keys.deleted}) {
      for (const QVariant& changed : *list) {
        const std::pair<QString, QString> entry{name, changed.toString()};
        touched = touched || reached.contains(entry) || now.contains(entry);
      }
    }
  }
  reached = std::move(now);
  if (touched) emit fired({changes, false});
}

}  // namespace veyrun
