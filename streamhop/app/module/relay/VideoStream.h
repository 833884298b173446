#pragma once

#include <memory>
#include <stop_token>

#include <QString>

#include "app/connection/Connection.h"
#include "app/global/ByteQueue.h"
#include "tool/logger/Console.h"

namespace streamhop {

// Forwards video blocks from the queue to the local video side. Nothing feeds that
// queue, so in practice Run waits until stop and keeps the relay thread in it.
class VideoStream {
 public:
  VideoStream(std::shared_ptr<Connection> ConnectionInstance, QString DesIp, int DesPort,
              ByteQueue& blocks, Console& console);

  void Run(const std::stop_token& stop);

 private:
  std::shared_ptr<Connection> ConnectionInstance;
  const QString DesIp;
  const int DesPort;
  ByteQueue& blocks;
  Console& console;
};

}  // namespace streamhop
