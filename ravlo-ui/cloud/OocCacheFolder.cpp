/*
 * Empties a cache folder in two steps: moveAside renames its entries into a fresh trash folder
 * within it, and removeTrash later deletes the folders that carry the trash prefix.
 * removeTrashLater runs that second step on a single process-wide queue, which waitForRemovals
 * drains. trashMutex covers a whole move but only the listing part of a removal, so a slow
 * deletion does not hold up the next move.
 */
#include "OocCacheFolder.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "../app/ViewerLog.h"
#include "SerialWorkQueue.h"
#include "WorkItem.h"

namespace ravlo {

namespace fs = std::filesystem;

namespace {

bool isTrash(const fs::path& entry) {
  return entry.filename().string().starts_with(OocCacheFolder::trashPrefix);
}

std::atomic<unsigned long> trashCounter{0};

// Held while a trash folder is made and filled and while a removal lists the trash folders, so
// a removal never takes a folder that entries are still moving into.
std::mutex trashMutex;

// Process-wide: the removals outlive every searcher; the queue runs what is left at unload.
SerialWorkQueue& removals() {
  static SerialWorkQueue queue;
  return queue;
}

}  // namespace

bool OocCacheFolder::isSafe(const fs::path& folder) {
  struct stat info {};
  // lstat describes the entry itself; stat would follow a link, and the link test below could
  // never match.
  if (::lstat(folder.c_str(), &info) != 0) {
    logLine("ooc cache folder " + folder.string() + " unusable: " + std::strerror(errno));
    return false;
  }
  if (S_ISLNK(info.st_mode)) {
    logLine("ooc cache folder " + folder.string() + " refused: it is a symbolic link");
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    logLine("ooc cache folder " + folder.string() + " refused: not a folder");
    return false;
  }
  if (info.st_uid != ::geteuid()) {
    logLine("ooc cache folder " + folder.string() + " refused: owned by another user");
    return false;
  }
  return true;
}

bool OocCacheFolder::prepare(const fs::path& folder) {
  // An existing entry is accepted here because it may be a file or a link as well as a folder;
  // isSafe then decides.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    logLine("ooc cache folder " + folder.string() + " not created: " + std::strerror(errno));
    return false;
  }
  return isSafe(folder);
}

bool OocCacheFolder::moveAside(const fs::path& folder) {
  if (!isSafe(folder)) {
    return false;
  }
  const std::lock_guard lock(trashMutex);
  std::error_code error;
  fs::path trash;
  // The process id and the counter keep names apart within and between running processes. The loop
  // steps over names left by an earlier process with the same id, and symlink_status makes a
  // dangling link count as taken.
  do {
    trash = folder / (std::string(trashPrefix) + std::to_string(::getpid()) + "-" +
                      std::to_string(trashCounter++));
  } while (fs::exists(fs::symlink_status(trash, error)));
  if (::mkdir(trash.c_str(), 0700) != 0) {
    logLine("ooc cache folder " + folder.string() + " not emptied: " + std::strerror(errno));
    return false;
  }
  bool moved = true;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path entry = it->path();
    // The new trash folder turns up in this listing too, so the test also keeps it from being
    // renamed into itself.
    if (isTrash(entry)) {
      continue;
    }
    fs::rename(entry, trash / entry.filename(), error);
    if (error) {
      logLine("ooc cache entry " + entry.string() + " not moved aside: " + error.message());
      moved = false;
      // The loop stops at any set error, so it is cleared here to let the remaining entries move;
      // only a listing error ends the loop early.
      error.clear();
    }
  }
  if (error) {
    logLine("ooc cache folder " + folder.string() + " not listed: " + error.message());
    return false;
  }
  return moved;
}

void OocCacheFolder::removeTrash(const fs::path& folder) {
  std::vector<fs::path> trash;
  {
    const std::lock_guard lock(trashMutex);
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      if (isTrash(it->path())) {
        trash.push_back(it->path());
      }
    }
  }
  for (const fs::path& entry : trash) {
    std::error_code removeError;
    // Read before the removal, when the type can still be seen; it only chooses the wording of the
    // message.
    const fs::file_status status = fs::symlink_status(entry, removeError);
    const bool isFolder = fs::is_directory(status);
    // remove_all removes links themselves, never what they point at.
    fs::remove_all(entry, removeError);
    if (removeError) {
      std::cerr << (isFolder ? "delete temp dir error: " : "delete temp file error: ")
                << removeError.message() << '\n';
    }
  }
}

void OocCacheFolder::removeTrashLater(const fs::path& folder,
                                      std::shared_ptr<std::atomic<unsigned>> pending) {
  // Raised before the post, so a caller polling the counter sees the removal at once. The job
  // shares ownership of the counter and can lower it even after the caller is gone.
  ++*pending;
  removals().post([folder, pending = std::move(pending)] {
    runWorkItem("ooc cache emptying", [&] { removeTrash(folder); });
    --*pending;
  });
}

void OocCacheFolder::waitForRemovals() {
  removals().drain();
}

}  // namespace ravlo
