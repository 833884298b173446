#pragma once

#include <chrono>
#include <vector>

#include <QString>

namespace streamhop {

// Scanner to link to; read from and saved to "config.yaml" under "server".
struct Server {
  QString DeviceSN;
  QString Secret;
  bool operator==(const Server&) const = default;
};

// Local endpoints toward the app; "config.yaml" section "relay".
struct Relay {
  QString VideoConnectType;
  QString VideoLocalIp;  // kept for the file only: the local side always binds 127.0.0.1
  int VideoLocalPort = 0;
  QString VideoDesIp;
  int VideoDesPort = 0;
  QString ProtocolConnectType;
  QString ProtocolLocalIp;  // kept for the file only
  int ProtocolLocalPort = 0;
  QString ProtocolDesIp;
  int ProtocolDesPort = 0;
  bool operator==(const Relay&) const = default;
};

// The relay's fixed waits; the deployment file may shorten them (tests do).
struct Waits {
  std::chrono::milliseconds linkRetry{1000};
  std::chrono::milliseconds localRetry{2000};
  std::chrono::milliseconds reconnect{5000};
  std::chrono::milliseconds peerConnect{30000};
  bool operator==(const Waits&) const = default;
};

struct System {
  QString HttpHost;  // listen address of web mode's WebSocket server
  QString WsHost;    // listen address of web mode's HTTP interface
  Waits waits;
  bool operator==(const System&) const = default;
};

struct Mqtt {
  QString Broker;  // e.g. "tcp://host:2883"
  bool operator==(const Mqtt&) const = default;
};

struct ICEServer {
  QString Url;  // host:port of a server offering both STUN and TURN
  QString Username;
  QString Password;
  bool operator==(const ICEServer&) const = default;
};

// Every setting of the relay. Server and Relay come from "config.yaml"; the rest is
// the deployment's and never reaches that file.
struct Config {
  streamhop::Server Server;
  streamhop::Relay Relay;
  streamhop::System System;
  streamhop::Mqtt Mqtt;
  std::vector<ICEServer> ICEServers;
  bool operator==(const Config&) const = default;
};

}  // namespace streamhop
