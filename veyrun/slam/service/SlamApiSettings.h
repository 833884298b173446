#pragma once

#include <QString>

namespace veyrun {

// Where scanners answer; tests point both hosts and the port at an emulator.
struct SlamApiSettings {
  int port = 19700;
  // The address a scanner has on its own access point, per generation.
  QString pellarHost = QStringLiteral("192.168.10.1");
  QString sorvikHost = QStringLiteral("10.201.126.1");
};

}  // namespace veyrun
