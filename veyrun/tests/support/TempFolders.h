#pragma once

#include <QDir>
#include <QTemporaryDir>

#include "app/AppFolders.h"

namespace veyrun::test {

// A fresh set of the platform folders below one temporary folder, made the
// process's folders for the life of the fixture.
class TempFolders {
 public:
  TempFolders() : previous(AppFolders::current()) {
    folders.appSupport = path("support");
    folders.documents = path("documents");
    folders.temporary = path("temp");
    folders.executableDir = path("bin");
    folders.cache = path("cache");
    for (const auto& dir : {folders.appSupport, folders.documents, folders.temporary,
                            folders.executableDir, folders.cache}) {
      QDir().mkpath(dir);
    }
    AppFolders::set(folders);
  }
  ~TempFolders() { AppFolders::set(previous); }
  TempFolders(const TempFolders&) = delete;
  TempFolders& operator=(const TempFolders&) = delete;

  [[nodiscard]] QString path(const QString& name) const { return root.filePath(name); }
  [[nodiscard]] const AppFolders& get() const { return folders; }

 private:
  QTemporaryDir root;
  AppFolders folders;
  AppFolders previous;
};

}  // namespace veyrun::test
