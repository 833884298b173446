#pragma once

#include <chrono>

#include <QString>

namespace veyrun {

// Where the desktop preview finds the relay and puts LAS files. Production takes the relay
// beside the executable, gives it a folder in the app's data and records LAS files beside
// the executable or in the user's documents; tests point them at their own programs and
// folders.
struct PreviewSettings {
  QString relayProgram;        // absolute path of the relay executable
  QString relayWorkingFolder;  // the relay's working folder; it reads "config.yaml" there
  QString lasFolder;           // the initial LAS folder
  std::chrono::milliseconds relayStartTimeout{5000};

  [[nodiscard]] static PreviewSettings defaults();
  // "las" beside the executable; the user's documents where the executable's folder cannot be
  // written or lies in a build tree (a folder with a CMakeCache.txt, or below one).
  [[nodiscard]] static QString defaultLasFolder(const QString& executableDir,
                                                const QString& documents);
};

}  // namespace veyrun
