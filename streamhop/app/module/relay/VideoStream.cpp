/*
 * Takes one block at a time off a shared queue, prints it as hex and writes it to a fixed address
 * and port, until the queue yields nothing.
 */
#include "app/module/relay/VideoStream.h"

namespace streamhop {

VideoStream::VideoStream(std::shared_ptr<Connection> ConnectionInstance, QString DesIp, int DesPort,
                         ByteQueue& blocks, Console& console)
    : ConnectionInstance(std::move(ConnectionInstance)),
      DesIp(std::move(DesIp)),
      DesPort(DesPort),
      blocks(blocks),
      console(console) {}

void VideoStream::Run(const std::stop_token& stop) {
  for (;;) {
    const auto next = blocks.pop(stop);
    if (!next) return;
    const QByteArray& block = *next;
    // The block's bytes in hex: raw video on the console would garble it.
    console.print({QStringLiteral("视频流转发模块"), QString::fromLatin1(block.toHex(' '))});
    // A failed write is printed and its block is not tried again; the loop goes on to the next
    // one.
    if (auto written = ConnectionInstance->WriteTo(block, DesIp, DesPort); !written)
      console.print({QStringLiteral("视频流转发模块"), written.error().message});
  }
}

}  // namespace streamhop
