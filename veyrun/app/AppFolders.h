#pragma once

#include <QString>

namespace veyrun {

// The platform folders the app writes to. Production takes them from the
// platform once; tests point them at a temporary folder.
struct AppFolders {
  QString appSupport;     // application support: data folder, logs, object store
  QString documents;      // the user's documents: downloads, old log
  QString temporary;      // scratch files such as log archives
  QString executableDir;  // the folder of the running executable: error.txt
  QString cache{};        // the app's cache: test shots, the viewer's files

  // The folders of this process; the platform's until set() is called.
  [[nodiscard]] static AppFolders current();
  // Replaces the folders for the whole process (also for the module log writer).
  static void set(const AppFolders& folders);
  [[nodiscard]] static AppFolders fromPlatform();

  bool operator==(const AppFolders&) const = default;
};

}  // namespace veyrun
