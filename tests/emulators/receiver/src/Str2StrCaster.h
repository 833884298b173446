#pragma once

#include <QProcess>
#include <QString>

namespace veyrun::emulator {

// RTKLIB's str2str serving one mount point as an NTRIP caster, with no input stream
// attached. It listens on every IPv4 interface (it has no bind option): tests connect to
// 127.0.0.1 only and stop it when done.
class Str2StrCaster {
 public:
  static constexpr char mountPoint[] = "RTCM32GGB";

  Str2StrCaster() = default;
  ~Str2StrCaster();
  Str2StrCaster(const Str2StrCaster&) = delete;
  Str2StrCaster& operator=(const Str2StrCaster&) = delete;

  [[nodiscard]] static bool isInstalled();
  // Starts it on free ports and waits (bounded) until its caster port answers.
  [[nodiscard]] bool start();
  // SIGTERM, then a bounded wait.
  void stop();
  [[nodiscard]] quint16 casterPort() const { return caster; }
  [[nodiscard]] QString output();

 private:
  QProcess process;
  quint16 caster = 0;
};

}  // namespace veyrun::emulator
