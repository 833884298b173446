#pragma once

#include <memory>

#include <QLockFile>
#include <QString>

namespace veyrun {

// This app instance's own cache folder for the viewer library, below a folder all instances
// share: "instance-<pid>", held by the lock file "instance-<pid>.lock" while the instance
// runs. The library empties the folder it is given at every window start, so instances never
// share one. Making it removes the folders of instances that no longer run (their lock is
// stale), never one whose instance still runs.
class ViewerCacheFolder {
 public:
  explicit ViewerCacheFolder(QString sharedFolder);
  ViewerCacheFolder(const ViewerCacheFolder&) = delete;
  ViewerCacheFolder& operator=(const ViewerCacheFolder&) = delete;

  // The folder, made; empty when it could not be made or held.
  [[nodiscard]] const QString& path() const { return folder; }

 private:
  void removeThoseOfEndedInstances() const;

  QString shared;
  QString folder;
  std::unique_ptr<QLockFile> lock;
};

}  // namespace veyrun
