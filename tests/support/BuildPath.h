#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace veyrun_test {

// The build names the programs, libraries and source folders a test uses relative to the
// test's own executable, so that two clones in different folders compile to the same
// objects. This resolves such a name once per process; the text lives for the whole run.
inline const char* besideTest(const char* relative) {
  static std::mutex mutex;
  static std::map<std::string, std::string> resolved;
  static const std::filesystem::path folder =
      std::filesystem::canonical("/proc/self/exe").parent_path();
  const std::lock_guard lock(mutex);
  auto [it, inserted] = resolved.try_emplace(relative);
  if (inserted) it->second = (folder / relative).lexically_normal().string();
  return it->second.c_str();
}

}  // namespace veyrun_test
