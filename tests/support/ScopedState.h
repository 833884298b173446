#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace veyrun_test {

// Puts one piece of process-wide state back when it goes: a test that changes the working
// folder, an environment variable or the language holds one, so that a failed ASSERT (which
// returns early) leaves the tests after it as they found the process.
class Restorer {
 public:
  explicit Restorer(std::function<void()> restore) : restore(std::move(restore)) {}
  ~Restorer() {
    if (restore) restore();
  }
  Restorer(Restorer&& other) noexcept : restore(std::exchange(other.restore, {})) {}
  Restorer(const Restorer&) = delete;
  Restorer& operator=(const Restorer&) = delete;
  Restorer& operator=(Restorer&&) = delete;

 private:
  std::function<void()> restore;
};

// The working folder as it is now.
[[nodiscard]] inline Restorer keepWorkingFolder() {
  return Restorer([folder = std::filesystem::current_path()] {
    std::error_code ignored;
    std::filesystem::current_path(folder, ignored);
  });
}

// The variable as it is now, set (to its value) or unset.
[[nodiscard]] inline Restorer keepEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return Restorer([name = std::string(name),
                   previous = value ? std::optional<std::string>(value) : std::nullopt] {
    if (previous) {
      ::setenv(name.c_str(), previous->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  });
}

}  // namespace veyrun_test
