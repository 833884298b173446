#include "common/database/RealmDatabase.h"

#include <QDir>

#include "model/project/Project.h"

namespace veyrun {

RealmDatabase::RealmDatabase(std::function<QString()> folder) : folderOf(std::move(folder)) {}

QString RealmDatabase::fileName(DatabaseType type) {
  switch (type) {
    case DatabaseType::Local:
      // The name start-up and store recovery look for; the content is SQLite.
      return QStringLiteral("default.realm");
  }
  return {};
}

const StoreSchema& RealmDatabase::schemaOf(DatabaseType type) {
  static const StoreSchema local{4, {Project::tableSchema()}};
  switch (type) {
    case DatabaseType::Local:
      return local;
  }
  return local;
}

QCoro::Task<StoreResult<std::shared_ptr<ObjectStore>>> RealmDatabase::openRealm(DatabaseType type) {
  auto guard = co_await lock.lock();
  // A copy: co_return hands its operand on by moving it, which would empty the cache.
  if (auto it = stores.find(type); it != stores.end()) {
    co_return StoreResult<std::shared_ptr<ObjectStore>>(it->second);
  }
  const QString folder = folderOf();
  QDir().mkpath(folder);
  auto opened = ObjectStore::open(QDir(folder).filePath(fileName(type)), schemaOf(type));
  if (opened) stores[type] = *opened;
  co_return opened;
}

}  // namespace veyrun
