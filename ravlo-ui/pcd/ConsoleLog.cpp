/*
 * Hands finished text to PCL's printer as a C string, so a message ends at its first embedded null
 * character.
 */
#include "pcd/ConsoleLog.h"

#include <pcl/console/print.h>

namespace pcl::ovio {

void logError(const std::string& text) {
  pcl::console::print(pcl::console::L_ERROR, "%s", text.c_str());
}

void logWarning(const std::string& text) {
  pcl::console::print(pcl::console::L_WARN, "%s", text.c_str());
}

void logDebug(const std::string& text) {
  pcl::console::print(pcl::console::L_DEBUG, "%s", text.c_str());
}

}  // namespace pcl::ovio
