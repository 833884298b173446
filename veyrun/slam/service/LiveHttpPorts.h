#pragma once

#include <QtGlobal>

namespace veyrun {

// The ports scanners push live data to, in the order they are registered.
struct LiveHttpPorts {
  quint16 pointCloud = 19601;  // base64 point clouds
  quint16 pose = 19602;        // base64 poses
  quint16 callback = 19701;    // record points and other calls from the scanner
};

}  // namespace veyrun
