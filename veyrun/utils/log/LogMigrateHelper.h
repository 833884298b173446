#pragma once

#include <atomic>
#include <mutex>

namespace veyrun {

// Moves the log of older app versions, "appLog.log" in the documents folder,
// to the end of the app ring once per helper; the app log uses instance(), so
// that is once per run. A failed move leaves the old log for the next run.
// Thread-safe: concurrent first calls do the work once.
class LogMigrateHelper {
 public:
  [[nodiscard]] static LogMigrateHelper& instance();

  void migrate();

 private:
  std::mutex lock;
  std::atomic<bool> ran{false};
};

}  // namespace veyrun
