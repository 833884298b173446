#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include "slam/src/rtk/RtkLinkDevice.h"
#include "slam/src/rtk/RtkModule.h"

class QUdpSocket;

namespace veyrun {

class TimerSource;

struct RtkLinkSettings {
  QHostAddress bindAddress{QHostAddress::AnyIPv4};
  quint16 targetPort = 9006;
  // Asked before each datagram goes out; false drops it (tests keep traffic on loopback).
  std::function<bool(const QHostAddress&, quint16)> datagramCheck;
};

// The UDP link to the current scanner's receiver relay: "Hello" every 3 s to the connected
// current scanner, and the relayed receiver text decoded into that scanner's module. Started by
// the first RTK-capable scanner and stopped when it goes. UI thread only.
class RtkManager : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds tickPeriod{3000};
  // More whole seconds than this without a GGA sentence empty the fix.
  static constexpr qint64 silenceSeconds = 10;

  RtkManager(TimerSource& timers, RtkLinkSettings settings, RtkModule::Clock clock,
             QObject* parent = nullptr);
  ~RtkManager() override;

  // Makes the scanner current; an RTK-capable one gets its module emptied (or made) and starts
  // the link when none runs.
  void switchDevice(std::shared_ptr<RtkLinkDevice> device);
  // The scanner's module, made on first request; null for a scanner without RTK. Modules are
  // kept by serial number, so any object standing for the same scanner finds the same one.
  [[nodiscard]] RtkModule* getRtkModule(const RtkLinkDevice& device);
  [[nodiscard]] const std::shared_ptr<RtkLinkDevice>& current() const { return currentDevice; }
  // The local port of the open socket; 0 while none is open.
  [[nodiscard]] quint16 localPort() const;

 private:
  void scheduleTick();
  void tick();
  void sendHello();
  void checkData();
  void openSocket();
  void handleData();
  void handleDatagram(const QHostAddress& sender, const QByteArray& bytes);
  [[nodiscard]] RtkModule* currentModule() const;

  TimerSource& timers;
  RtkLinkSettings settings;
  RtkModule::Clock clock;
  std::map<QString, std::unique_ptr<RtkModule>> modules;
  std::shared_ptr<RtkLinkDevice> currentDevice;
  std::unique_ptr<QUdpSocket> socket;
  bool taskStarted = false;
};

}  // namespace veyrun
