#pragma once

#include <memory>
#include <set>
#include <utility>

#include <QObject>
#include <QVariant>

#include "common/database/StoreChanges.h"

namespace veyrun {

class ObjectStore;

// What a watch saw in one committed write: the write's changes, and whether the watched
// record itself was removed.
struct WatchEvent {
  StoreChanges changes;
  bool deleted = false;
};

// Change notices of one record, one record type or one owner's list, made from the store's
// one `changed` signal. A record or list watch is deep: it also fires when a record it
// reaches through links and lists changes or goes. UI thread only.
class StoreWatch : public QObject {
  Q_OBJECT

 public:
  // Fires after each write that touched the record or what it reaches; fires once with
  // `deleted` when the record is removed, and then no more.
  [[nodiscard]] static std::unique_ptr<StoreWatch> record(std::shared_ptr<ObjectStore> store,
                                                          QString table, QVariant key);
  // Fires after each write that changed a record of the type.
  [[nodiscard]] static std::unique_ptr<StoreWatch> collection(std::shared_ptr<ObjectStore> store,
                                                              QString table);
  // Fires once right away (queued), then after each write that changed the list, one of its
  // items or what they reach.
  [[nodiscard]] static std::unique_ptr<StoreWatch> list(std::shared_ptr<ObjectStore> store,
                                                        QString listTable, QVariant owner);

  enum class Kind { record, collection, list };
  StoreWatch(Kind kind, std::shared_ptr<ObjectStore> store, QString table, QVariant key);

 signals:
  void fired(const veyrun::WatchEvent& event);

 private:
  using Reached = std::set<std::pair<QString, QString>>;
  void onChanged(const StoreChanges& changes);
  void reachFrom(const QString& table, const QVariant& key, Reached& reached) const;
  [[nodiscard]] Reached reach() const;

  Kind kind;
  std::shared_ptr<ObjectStore> store;
  QString table;
  QVariant key;
  Reached reached;
  bool done = false;
};

}  // namespace veyrun

Q_DECLARE_METATYPE(veyrun::WatchEvent)
