#pragma once

#include <chrono>

#include <QString>

#include "slam/service/LiveHttpPorts.h"
#include "slam/service/SlamApiSettings.h"

namespace veyrun {

// Timings and ports of discovery; tests shorten or move them.
struct SlamDeviceManagerSettings {
  QString serviceType = QStringLiteral("_slam._tcp");
  // The browse is stopped and started again this often, so that services the
  // daemon missed or a restarted daemon come back.
  std::chrono::milliseconds renewInterval{30000};
  std::chrono::milliseconds renewPause{2000};
  // An address probe not answered by then is cancelled.
  std::chrono::milliseconds probeTimeout{5000};
  // The port of a link asked for without one.
  int defaultRpcPort = 19700;
  LiveHttpPorts ports;
  // Where the serial probes are sent: the scanner's HTTP port.
  SlamApiSettings api;
};

}  // namespace veyrun
