#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QVariantList>

#include "app/LocalStoreProvider.h"
#include "common/database/StoreChanges.h"
#include "common/database/StoreCode.h"
#include "common/database/StoreQuery.h"
#include "common/database/StoreRecord.h"
#include "common/database/StoreSchema.h"
#include "common/database/StoreWriter.h"

namespace veyrun {

class SqliteConnection;
class SqliteStatement;

struct StoreOptions {
  // A 64-byte key makes the file a sealed image of an in-memory database.
  std::optional<QByteArray> sealKey;
  // How long opening and writing wait for another connection's lock.
  int busyTimeoutMs = 200;
};

// An object store on one SQLite file with declared record types. Records are
// plain values: reads return copies and every change happens inside write().
// There is one store object, and so one connection, per file in the process;
// opening a file again gives the same object. UI thread only.
class ObjectStore : public QObject, public LocalStore {
  Q_OBJECT

 public:
  // Opens or creates the store (see SchemaMigrator for the schema rules).
  // Fails with damaged, schemaMismatch or unavailable, or invalidKey for a
  // sealed store whose key is not 64 bytes (then the file is not even read).
  [[nodiscard]] static StoreResult<std::shared_ptr<ObjectStore>> open(const QString& path,
                                                                      const StoreSchema& schema,
                                                                      StoreOptions options = {});
  // Only open() makes stores; the key keeps the constructor usable by make_shared.
  class Key {
    friend class ObjectStore;
    Key() = default;
  };
  ObjectStore(Key, QString path, StoreSchema schema, StoreOptions options,
              std::unique_ptr<SqliteConnection> connection);
  ~ObjectStore() override;

  // The object store behind the global state's store handle, or none.
  [[nodiscard]] static std::shared_ptr<ObjectStore> of(const std::shared_ptr<LocalStore>& store) {
    return std::dynamic_pointer_cast<ObjectStore>(store);
  }

  [[nodiscard]] const QString& path() const { return filePath; }
  [[nodiscard]] const StoreSchema& schema() const { return declared; }

  [[nodiscard]] StoreResult<std::optional<QVariantList>> findRow(const QString& table,
                                                                 const QVariant& key) const;
  [[nodiscard]] StoreResult<std::vector<QVariantList>> rows(const StoreQuery& query) const;

  template <StoreRecord T>
  [[nodiscard]] StoreResult<std::optional<T>> find(const QVariant& key) const {
    auto row = findRow(T::tableSchema().name, key);
    if (!row) return tl::unexpected(row.error());
    if (!*row) return std::optional<T>();
    return std::optional<T>(T::fromRow(**row));
  }
  template <StoreRecord T>
  [[nodiscard]] StoreResult<std::vector<T>> query(std::vector<StoreFilter> filters = {},
                                                  std::optional<QString> sortBy = {},
                                                  bool ascending = true) const {
    auto found = rows({T::tableSchema().name, std::move(filters), std::move(sortBy), ascending});
    if (!found) return tl::unexpected(found.error());
    std::vector<T> records;
    records.reserve(found->size());
    for (const auto& row : *found) records.push_back(T::fromRow(row));
    return records;
  }
  template <StoreRecord T>
  [[nodiscard]] StoreResult<std::vector<T>> all() const {
    return query<T>();
  }

  // A record of a type without a primary key by its rowid, the key its links and change
  // signals use; none when there is no such record.
  [[nodiscard]] StoreResult<std::optional<QVariantList>> rowAt(const QString& table,
                                                               qint64 rowid) const;
  template <StoreRecord T>
  [[nodiscard]] StoreResult<std::optional<T>> findAt(qint64 rowid) const {
    auto row = rowAt(T::tableSchema().name, rowid);
    if (!row) return tl::unexpected(row.error());
    if (!*row) return std::optional<T>();
    return std::optional<T>(T::fromRow(**row));
  }
  // The items of one owner's list (a table of TableSchema::listOf), in order.
  [[nodiscard]] StoreResult<QVariantList> listValues(const QString& listTable,
                                                     const QVariant& owner) const;
  // The records of type T a list links, in list order; links to missing records are skipped.
  template <StoreRecord T>
  [[nodiscard]] StoreResult<std::vector<T>> linked(const QString& listTable,
                                                   const QVariant& owner) const {
    auto keys = listValues(listTable, owner);
    if (!keys) return tl::unexpected(keys.error());
    std::vector<T> records;
    records.reserve(size_t(keys->size()));
    for (const QVariant& key : *keys) {
      auto found = T::tableSchema().primaryKey() ? find<T>(key) : findAt<T>(key.toLongLong());
      if (!found) return tl::unexpected(found.error());
      if (*found) records.push_back(std::move(**found));
    }
    return records;
  }

  // Runs fn inside one BEGIN IMMEDIATE ... COMMIT. An error returned or thrown
  // by fn rolls everything back and is returned. A sealed store also rewrites
  // its file atomically; when that fails the transaction fails and the store
  // keeps what the file holds. Nested writes are refused.
  using WriteFn = std::function<StoreResult<void>(StoreWriter&)>;
  [[nodiscard]] StoreResult<void> write(const WriteFn& fn);

 signals:
  // Once per committed write that changed something, queued after the commit.
  void changed(const veyrun::StoreChanges& changes);

 private:
  friend class StoreWriter;
  struct Registry;
  [[nodiscard]] static std::shared_ptr<Registry> openStores();

  [[nodiscard]] static StoreResult<std::unique_ptr<SqliteConnection>> connect(
      const QString& path, const StoreOptions& options);
  [[nodiscard]] StoreResult<void> saveImage();
  [[nodiscard]] StoreResult<const TableSchema*> tableOf(const QString& table) const;
  [[nodiscard]] StoreResult<QVariant> checkValue(const FieldSpec& field,
                                                 const QVariant& value) const;
  [[nodiscard]] StoreResult<std::vector<QVariantList>> readRows(SqliteStatement& statement,
                                                                const TableSchema& table) const;
  // The statement texts of one declared table, made once: a store repeats them for every
  // record it reads or writes.
  struct TableSql {
    QStringList names;  // the fields, quoted
    QString select;     // SELECT <fields> FROM <table>
    QString order;      // the default ORDER BY clause
    QString insert;
    QString update;  // by primary key; empty without one
    QString exists;  // by primary key; empty without one
  };
  [[nodiscard]] const TableSql& sqlOf(const TableSchema& table) const;

  QString filePath;
  StoreSchema declared;
  std::map<QString, TableSql> tableSql;
  StoreOptions options;
  std::unique_ptr<SqliteConnection> connection;
  std::shared_ptr<Registry> registry;
  bool writing = false;
};

}  // namespace veyrun
