/*
 * Maps data port names to the three TCP servers and passes bytes on to them. The constructor
 * creates the servers, start() binds them as a group, and both send methods pick one by its
 * DataPort value. sendPayloads() adds the marker framing first, while sendRaw() leaves the bytes
 * alone.
 */
#include "ScannerDataPorts.h"

#include "QtEnvelopes.h"

namespace veyrun::emulator {

std::optional<DataPort> dataPortFromText(const QString& text) {
  if (text == QLatin1String("pointCloud")) return DataPort::pointCloud;
  if (text == QLatin1String("pose")) return DataPort::pose;
  if (text == QLatin1String("frame")) return DataPort::frame;
  return std::nullopt;
}

ScannerDataPorts::ScannerDataPorts(QObject* parent) : QObject(parent) {
  for (DataPortServer*& server : servers) server = new DataPortServer(this);
}

bool ScannerDataPorts::start(const QHostAddress& address, const DataPortsConfig& config) {
  const std::array<std::pair<DataPort, quint16>, 3> ports{
      {{DataPort::pointCloud, config.pointCloud},
       {DataPort::pose, config.pose},
       {DataPort::frame, config.frame}}};
  for (const auto& [which, port] : ports) {
    if (!server(which).listen(address, port)) {
      failure = QStringLiteral("cannot open data port %1 on %2: %3")
                    .arg(QString::number(port), address.toString(), server(which).errorString());
      // Closes the ports bound earlier in the loop too: if 19801 is taken, 19800 is already
      // listening by now.
      stop();
      return false;
    }
  }
  return true;
}

void ScannerDataPorts::stop() {
  for (DataPortServer* server : servers) server->close();
}

void ScannerDataPorts::sendPayloads(DataPort which, const QList<QByteArray>& payloads,
                                    const DataDelivery& delivery) {
  QByteArray stream;
  // Joined first, so that the delivery settings apply to the whole stream and not to each payload.
  for (const QByteArray& payload : payloads) stream += payloads::markerEnvelope(payload);
  server(which).send(stream, delivery);
}

void ScannerDataPorts::sendRaw(DataPort which, const QByteArray& bytes,
                               const DataDelivery& delivery) {
  server(which).send(bytes, delivery);
}

}  // namespace veyrun::emulator
