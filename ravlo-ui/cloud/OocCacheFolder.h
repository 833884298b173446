#pragma once

#include <atomic>
#include <filesystem>
#include <memory>

namespace ravlo {

// The searcher's cache folder "oocCache" on disk. It is only used when it is a real folder of
// this user: a link or a foreign folder could make the emptying delete files that are not ours.
// Emptying moves the entries aside into a uniquely named folder inside it first, so a new tree
// never meets an old one or loses files to a late deletion. The trash is removed on one thread
// of the process that outlives the searchers, so closing a window never waits for the disk.
class OocCacheFolder {
 public:
  static constexpr const char* trashPrefix = ".deleting-";

  // Creates folder (mode 0700, one level) when missing. False with one log line when it cannot be
  // made, is not a folder, is a link or belongs to another user.
  [[nodiscard]] static bool prepare(const std::filesystem::path& folder);
  // Moves every entry of folder but earlier trash folders into a new trash folder. False with one
  // log line when the folder is missing, unsafe or the move fails.
  [[nodiscard]] static bool moveAside(const std::filesystem::path& folder);
  // Removes every trash folder below folder without following links; failures go to stderr.
  // Only trash folders whose moving has ended are taken.
  static void removeTrash(const std::filesystem::path& folder);
  // Queues removeTrash(folder) behind the removals queued before; pending is raised now and
  // lowered once this removal has run. The removal refers to nothing of the caller's but pending.
  static void removeTrashLater(const std::filesystem::path& folder,
                               std::shared_ptr<std::atomic<unsigned>> pending);
  // Returns once every removal queued so far has run.
  static void waitForRemovals();
  // True when folder is a folder (not a link) owned by this user.
  [[nodiscard]] static bool isSafe(const std::filesystem::path& folder);
};

}  // namespace ravlo
