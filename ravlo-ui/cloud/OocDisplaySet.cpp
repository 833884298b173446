/*
 * Brings the drawn node clouds in line with the latest file query: it copies the listing under the
 * result lock, reconciles g_mapOOCCloud under oocMutex, then reads the files left over. Marking an
 * entry for removal takes its bytes off g_nOOCMemory and reviving it adds them back. If the ready
 * flag rises again during reading, the pass ends and leaves the newer listing to the next one.
 */
#include "OocDisplaySet.h"

#include <exception>
#include <string>
#include <unordered_map>

#include "../app/ViewerLog.h"
#include "../app/ViewerState.h"
#include "pcd/PCDReader.h"

namespace ravlo {

namespace {

constexpr std::int64_t bytesPerPoint = 32;

std::int64_t bytesOf(const CloudPtr& cloud) {
  return cloud ? static_cast<std::int64_t>(cloud->points.size()) * bytesPerPoint : 0;
}

// The node file's points, or null after one log line.
CloudPtr readNodeFile(pcl::ovio::PCDReader& reader, const std::string& path) {
  CloudPtr cloud = makeCloud();
  try {
    if (reader.read(path, *cloud) >= 0) {
      return cloud;
    }
    logLine("Couldn't read file " + path);
  } catch (const std::exception& error) {
    // The file system's own failures (a name too long, say) and memory come as exceptions.
    logLine("Couldn't read file " + path + ": " + error.what());
  }
  return nullptr;
}

}  // namespace

void OocDisplaySet::applyResult(ViewerState& state, PcManager& manager) {
  if (!manager.m_bOocResultReady) {
    return;
  }
  std::unordered_map<std::string, std::string> files;
  {
    const std::unique_lock lock(manager.searcher().m_mtxResult, std::try_to_lock);
    if (!lock.owns_lock()) {
      // The ready flag is still set here, so a later pass tries again.
      return;
    }
    files = manager.m_mapOocFiles;
    manager.m_bOocResultReady = false;
  }
  {
    const std::lock_guard lock(state.oocMutex);
    for (auto& [name, entry] : state.g_mapOOCCloud) {
      const auto listed = files.find(name);
      if (listed == files.end()) {
        // Keeps the bytes from being subtracted again when an entry stays unlisted over several
        // passes.
        if (!entry.pendingRemoval) {
          state.g_bOOCCloudChanged = true;
          state.g_nOOCMemory -= bytesOf(entry.cloud);
          entry.pendingRemoval = true;
        }
        continue;
      }
      // What remains in files after the loop are the names without an entry, the only ones to
      // read.
      files.erase(listed);
      if (entry.pendingRemoval) {
        state.g_bOOCCloudChanged = true;
        state.g_nOOCMemory += bytesOf(entry.cloud);
        entry.pendingRemoval = false;
      }
    }
  }
  pcl::ovio::PCDReader reader;
  for (const auto& [name, path] : files) {
    const CloudPtr cloud = readNodeFile(reader, path);
    // The budget is tested before the cloud's own size is added: with 960 of 1000 bytes used, a
    // cloud of 100 points still goes in, and the total of 4160 is logged.
    if (cloud && !cloud->points.empty() && state.g_nOOCMemory < state.g_nRenderCacheSize) {
      {
        const std::lock_guard lock(state.oocMutex);
        TOOCCloud entry;
        entry.name = name;
        entry.cloud = cloud;
        entry.pendingRemoval = false;
        entry.pendingUpload = true;
        state.g_mapOOCCloud.insert_or_assign(name, std::move(entry));
      }
      const std::int64_t total = state.g_nOOCMemory += bytesOf(cloud);
      state.g_bOOCCloudChanged = true;
      if (total > state.g_nRenderCacheSize) {
        logLine("OOC use memory:" + std::to_string(total));
      }
    }
    if (manager.m_bOocResultReady) {
      return;
    }
  }
}

}  // namespace ravlo
