#pragma once

#include <functional>

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include "slam/src/protocol/TcpConnectionSettings.h"

namespace veyrun {

// The scanner's TCP data ports; tests point them at free loopback ports.
struct SlamDataPorts {
  quint16 pointCloud = 19800;
  quint16 pose = 19801;
  quint16 frame = 19805;  // composed frames
};

// What the LAN data client needs from its surroundings.
struct SlamCloudPointDataSettings {
  SlamDataPorts ports{};
  TcpConnectionSettings connection{};
  // Where raw point-cloud chunks are saved.
  std::function<QString()> documentsFolder{};
  // In development builds every point-cloud chunk is saved.
  std::function<bool()> isDevelopment = [] { return false; };
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

}  // namespace veyrun
