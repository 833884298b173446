/*
 * Fills in the storage hooks for start-up: a project store provider and a coroutine that opens the
 * device database and passes on only the error's detail text.
 */
#include "common/database/StorageStartup.h"

#include "app/AppFolders.h"
#include "common/database/DatabaseHelper.h"
#include "common/database/ProjectStoreProvider.h"

namespace veyrun {

StartupHooks StorageStartup::steps() {
  StartupHooks hooks;
  // The folder is looked up whenever the provider calls the function, not here.
  hooks.localStore =
      std::make_shared<ProjectStoreProvider>([] { return AppFolders::current().appSupport; });
  hooks.initDeviceDb = []() -> QCoro::Task<tl::expected<void, QString>> {
    auto opened = co_await DatabaseHelper::instance().initDb();
    if (!opened) co_return tl::unexpected(opened.error().detail);
    co_return tl::expected<void, QString>();
  };
  return hooks;
}

}  // namespace veyrun
