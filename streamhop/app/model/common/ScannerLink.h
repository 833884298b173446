#pragma once

#include <QString>

#include "app/config/Config.h"
#include "app/model/common/SendFunction.h"
#include "app/model/common/StatusReporter.h"

namespace streamhop {

// The link to one scanner: made by the command-mode thread and by web mode's connect command.
class ScannerLink {
 public:
  virtual ~ScannerLink() = default;
  // Blocks, retrying, until the link is up; returns the function that sends on it.
  virtual SendFunction Run(const QString& deviceSn, const QString& secret, StatusReporter reporter,
                           const Config& config) = 0;
  // Closes the stream made last, if any, and stops a Run still making it.
  virtual void CloseStream() = 0;
  // Like CloseStream, for good: the relay is ending. Every Run, now or later, returns at
  // once, and the stream's broker session is closed before Shut returns unless a Run still
  // holds it (then it closes when that Run returns).
  virtual void Shut() = 0;
};

}  // namespace streamhop
