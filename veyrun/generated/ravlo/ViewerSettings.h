#pragma once

#include <QString>

namespace veyrun {

// Where the viewer library and its cache live. Production takes the library from the
// executable's folder, never from the search path; tests point at a test double.
struct ViewerSettings {
  QString libraryPath;  // absolute path of libravlo-ui.so
  QString cacheFolder;  // the user's cache folder; the library's cache goes to "<it>/cloud"

  [[nodiscard]] static ViewerSettings defaults();
};

}  // namespace veyrun
