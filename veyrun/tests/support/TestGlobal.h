#pragma once

#include <map>

#include "app/GlobalConfig.h"
#include "support/MemorySecureStore.h"
#include "support/TempFolders.h"

namespace veyrun::test {

// What a test's global state is built from: preferences in "prefs.ini" of the
// temporary folders, secrets in `secrets`, no coordinate database to copy.
inline GlobalDeps globalDeps(const TempFolders& folders, std::map<QString, QString>& secrets) {
  GlobalDeps deps;
  deps.prefs = std::make_unique<Preferences>(folders.path("prefs.ini"));
  deps.secureStore = std::make_unique<MemorySecureStore>(secrets);
  deps.settings.projDbSource = folders.path("missing-proj.db");
  return deps;
}

}  // namespace veyrun::test
