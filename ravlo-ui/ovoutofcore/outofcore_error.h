#pragma once

#include <source_location>
#include <string>

#include <pcl/exceptions.h>

namespace pcl::ovoutofcore {

// Raises PCLException with the message and the place that raised it.
[[noreturn]] inline void throwOutofcoreException(
    const std::string& message,
    const std::source_location& where = std::source_location::current()) {
  throw pcl::PCLException(message, where.file_name(), where.function_name(), where.line());
}

}  // namespace pcl::ovoutofcore
