#pragma once

#include <array>
#include <optional>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include "DataPortServer.h"

namespace veyrun::emulator {

enum class DataPort { pointCloud, pose, frame };

[[nodiscard]] std::optional<DataPort> dataPortFromText(const QString& text);

// The scanner's fixed data ports; tests set 0 for free ones.
struct DataPortsConfig {
  quint16 pointCloud = 19800;
  quint16 pose = 19801;
  quint16 frame = 19805;  // composed frames
};

// The scanner's three TCP data ports, each payload enclosed in "#ORVEL#" markers.
// UI thread only.
class ScannerDataPorts : public QObject {
  Q_OBJECT

 public:
  explicit ScannerDataPorts(QObject* parent = nullptr);

  // False with `errorString` when one of the ports cannot be bound; none is left open then.
  [[nodiscard]] bool start(const QHostAddress& address, const DataPortsConfig& config);
  void stop();
  [[nodiscard]] const QString& errorString() const { return failure; }

  [[nodiscard]] quint16 port(DataPort which) const { return server(which).port(); }
  [[nodiscard]] DataPortServer& server(DataPort which) { return *servers[index(which)]; }
  [[nodiscard]] const DataPortServer& server(DataPort which) const {
    return *servers[index(which)];
  }

  // Sends the payloads back to back, each between its two markers, as one stream.
  void sendPayloads(DataPort which, const QList<QByteArray>& payloads,
                    const DataDelivery& delivery = {});
  // Sends bytes as they are, for broken framing.
  void sendRaw(DataPort which, const QByteArray& bytes, const DataDelivery& delivery = {});

 private:
  [[nodiscard]] static std::size_t index(DataPort which) { return static_cast<std::size_t>(which); }

  std::array<DataPortServer*, 3> servers{};  // children
  QString failure;
};

}  // namespace veyrun::emulator
