#pragma once

#include <chrono>

#include <QString>

namespace veyrun {

// Where the desktop preview finds the relay and puts LAS files. Production takes the relay
// and the LAS folder beside the executable and gives the relay a folder in the app's data;
// tests point them at their own programs and folders.
struct PreviewSettings {
  QString relayProgram;        // absolute path of the relay executable
  QString relayWorkingFolder;  // the relay's working folder; it reads "config.yaml" there
  QString lasFolder;           // the initial LAS folder
  std::chrono::milliseconds relayStartTimeout{5000};

  [[nodiscard]] static PreviewSettings defaults();
};

}  // namespace veyrun
