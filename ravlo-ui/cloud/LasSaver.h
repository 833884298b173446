#pragma once

#include "CloudTypes.h"

namespace ravlo {

// A LAS recorder as the push side sees it. It keeps its own bounded queue under its own lock;
// destroying it stops recording, closes the file and drops the clouds still queued.
class LasSaver {
 public:
  virtual ~LasSaver() = default;
  [[nodiscard]] virtual bool isRunning() const = 0;
  // Shares the cloud (no copy); drops the oldest beyond the recorder's bound.
  virtual void enqueue(CloudPtr cloud) = 0;
};

}  // namespace ravlo
