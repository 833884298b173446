#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QPointer>
#include <QString>

#include "slam/src/protocol/MarkerSplitter.h"
#include "slam/src/protocol/RawDataFile.h"
#include "slam/src/protocol/SlamCloudPointDataSettings.h"
#include "slam/src/protocol/SlamDataType.h"
#include "utils/Observable.h"

namespace veyrun {

class TcpConnection;

// The live stream of a scanner on the local network: one reconnecting TCP connection to
// each of its three data ports, whose "#ORVEL#"-enclosed payloads go to the payload
// callback. UI thread only.
class SlamCloudPointDataClient : public QObject {
  Q_OBJECT

 public:
  using PayloadCallback = std::function<void(SlamDataType type, const QByteArray& payload)>;

  // The process's client on the scanner's fixed ports.
  static SlamCloudPointDataClient& getInstance();

  explicit SlamCloudPointDataClient(SlamCloudPointDataSettings settings = {},
                                    QObject* parent = nullptr);
  ~SlamCloudPointDataClient() override;
  SlamCloudPointDataClient(const SlamCloudPointDataClient&) = delete;
  SlamCloudPointDataClient& operator=(const SlamCloudPointDataClient&) = delete;

  // Opens the frame, point-cloud and pose ports of `host`, in that order. Nothing happens
  // while connections are open to the same host; a new host closes them first. An empty
  // host with nothing open is refused with a log line.
  void connect(const QString& host);
  // Closes every connection. A port's unfinished payload is dropped when its next connection
  // comes up.
  void disconnect();
  [[nodiscard]] bool isConnecting() const { return !links.empty(); }

  // One chunk as it came from `port` (one of the settings' ports); others are ignored.
  void handleReceiveData(quint16 port, QByteArrayView chunk);

  // Turning it off forgets the raw-data file, so the next saving starts a new one.
  void setSaveRawData(bool save);
  [[nodiscard]] bool isSaveRawData() const { return saveRawData; }
  // Without a callback, payloads are dropped.
  void setPayloadCallback(PayloadCallback callback) { payloadCallback = std::move(callback); }

  [[nodiscard]] bool isPointCloudConnected() const { return connected[pointCloudPort]; }
  [[nodiscard]] bool isPoseConnected() const { return connected[posePort]; }
  [[nodiscard]] bool isFrameConnected() const { return connected[framePort]; }
  [[nodiscard]] const QString& host() const { return lastHost; }
  // The raw-data file in use; empty when none.
  [[nodiscard]] const QString& rawDataPath() const { return rawData.path(); }

 signals:
  void changed();

 private:
  enum PortIndex : std::size_t { pointCloudPort, posePort, framePort, portCount };

  struct Link {
    QPointer<TcpConnection> connection;
    Subscription chunks;
  };

  [[nodiscard]] std::optional<PortIndex> indexOf(quint16 port) const;
  [[nodiscard]] quint16 portOf(PortIndex index) const;
  void open(PortIndex index);
  void split(PortIndex index, QByteArrayView chunk);
  void setConnected(PortIndex index, bool isUp);

  SlamCloudPointDataSettings settings;
  std::array<bool, portCount> connected{};
  std::array<MarkerSplitter, portCount> splitters;
  bool saveRawData = false;
  RawDataFile rawData;
  QString lastHost;
  std::vector<Link> links;
  PayloadCallback payloadCallback;
};

}  // namespace veyrun
