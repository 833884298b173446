#pragma once

#include <string>

namespace pcl::ovio {

// PCL's console printer at its error, warning and debug levels. The text is passed through "%s",
// so file names and other caller text are never read as a format. Texts end with their own "\n".
void logError(const std::string& text);
void logWarning(const std::string& text);
void logDebug(const std::string& text);

}  // namespace pcl::ovio
