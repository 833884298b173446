/*
 * Turns the byte streams of one scanner's three data ports into typed payloads for one callback.
 * connect() makes a TcpConnection per port, and each chunk it broadcasts goes through
 * handleReceiveData() to that port's splitter, with point-cloud chunks saved raw on the way if
 * asked. Up and down reports take a separate path through setConnected(), which keeps the flags
 * and emits changed(). PortIndex is the shared key to the flags, splitters, names and types, so
 * their orders must agree.
 */
#include "slam/src/protocol/SlamCloudPointDataClient.h"

#include <exception>

#include <QDir>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QUrl>

#include "app/AppFolders.h"
#include "app/Global.h"
#include "slam/src/protocol/TcpConnection.h"
#include "utils/log/LogUtils.h"

namespace veyrun {

namespace {

Q_LOGGING_CATEGORY(lcDataClient, "veyrun.live.tcp")

const QString slamCloudPointDataClientTag = QStringLiteral("SlamTcp");
const QString logOperation = QStringLiteral("received");

// The kinds as the log names them, padded to one width.
constexpr std::array<const char*, 3> kindNames{"cloud", "pose ", "all  "};
// Indexed by PortIndex, which is not the relay's type code: pose is index 1 here but 2 in
// SlamDataType.
constexpr std::array<SlamDataType, 3> portTypes{SlamDataType::pointCloud, SlamDataType::pose,
                                                SlamDataType::frameData};

QString tcpUri(const QString& host, quint16 port) {
  QUrl url;
  url.setScheme(QStringLiteral("tcp"));
  url.setHost(host);  // brackets an IPv6 address itself
  url.setPort(port);
  return url.toString();
}

}  // namespace

SlamCloudPointDataClient& SlamCloudPointDataClient::getInstance() {
  static SlamCloudPointDataClient client([] {
    // The settings hold functions rather than values, so the folder and the environment are looked
    // up at each use and not fixed when the client is first requested.
    SlamCloudPointDataSettings settings;
    settings.documentsFolder = [] { return AppFolders::current().documents; };
    settings.isDevelopment = [] { return Global::instance().env() == Env::DEV; };
    return settings;
  }());
  return client;
}

SlamCloudPointDataClient::SlamCloudPointDataClient(SlamCloudPointDataSettings settings,
                                                   QObject* parent)
    : QObject(parent),
      settings(std::move(settings)),
      splitters{MarkerSplitter(portTypes[pointCloudPort], kindNames[pointCloudPort]),
                MarkerSplitter(portTypes[posePort], kindNames[posePort]),
                MarkerSplitter(portTypes[framePort], kindNames[framePort])},
      rawData(
          [this] {
            // The member needs this-> because the constructor's parameter has the same name and
            // has been moved from.
            const QString folder = this->settings.documentsFolder ? this->settings.documentsFolder()
                                                                  : AppFolders::current().documents;
            // Colons in the time would make the name invalid on some file systems.
            const QString stamp = this->settings.now().toString("yyyy-MM-dd_HH-mm-ss-zzz");
            return QDir(folder).filePath(QStringLiteral("tcp_") + stamp + ".bin");
          },
          false) {}

// The connections are children: they go with the client, after their subscriptions.
SlamCloudPointDataClient::~SlamCloudPointDataClient() = default;

void SlamCloudPointDataClient::connect(const QString& host) {
  // isConnecting() only tests for links, so a repeated call is also ignored while the ports are
  // still being tried. An empty host then means "keep the current one".
  if (isConnecting() && (host.isEmpty() || host == lastHost)) return;
  if (host.isEmpty()) {
    qCWarning(lcDataClient) << "no scanner address to connect to";
    return;
  }
  // The old links go first, and lastHost must be set before open(), which builds its address from
  // it.
  disconnect();
  lastHost = host;
  qCInfo(lcDataClient).noquote() << "connecting to the data ports of" << host;
  for (const PortIndex index : {framePort, pointCloudPort, posePort}) open(index);
  emit changed();
}

void SlamCloudPointDataClient::open(PortIndex index) {
  auto* connection = new TcpConnection(settings.connection, this);
  // Listening starts before connecting because chunks are not replayed to a late listener.
  Link link{connection, connection->listen([this, index](const QByteArray& chunk) {
              handleReceiveData(portOf(index), chunk);
            })};
  links.push_back(std::move(link));
  connection->startConnect(tcpUri(lastHost, portOf(index)),
                           [this, index](bool isUp) { setConnected(index, isUp); });
}

void SlamCloudPointDataClient::disconnect() {
  if (links.empty()) return;
  // A connection that was up reports false from inside its disconnect(), so changed() can fire
  // during this loop. With the links moved out, a slot that calls back in finds none open and
  // cannot disturb the iteration.
  std::vector<Link> closing = std::move(links);
  links.clear();
  for (Link& link : closing) {
    link.chunks.cancel();
    if (TcpConnection* connection = link.connection.data()) {
      connection->disconnect();
      // This may run inside the connection's own callback.
      connection->deleteLater();
    }
  }
  // Emitted even if no port was up, since isConnecting() has changed as well.
  connected.fill(false);
  emit changed();
}

void SlamCloudPointDataClient::setConnected(PortIndex index, bool isUp) {
  if (isUp && splitters[index].bufferedBytes() > 0) {
    // A new connection is a new stream: the rest of a payload cut off with the old one
    // would pair with this stream's first marker and shift every payload after it.
    qCDebug(lcDataClient) << "dropped" << splitters[index].bufferedBytes()
                          << "bytes of an unfinished payload on" << portOf(index);
    splitters[index].clear();
  }
  // Each failed attempt reports false again; only a real change is passed on.
  if (connected[index] == isUp) return;
  connected[index] = isUp;
  emit changed();
}

void SlamCloudPointDataClient::handleReceiveData(quint16 port, QByteArrayView chunk) {
  const std::optional<PortIndex> index = indexOf(port);
  if (!index) {
    qCDebug(lcDataClient) << "chunk from unknown port" << port << "ignored";
    return;
  }
  // Saved before splitting and without regard to the callback, so the file gets the stream with
  // its markers.
  if (*index == pointCloudPort && (saveRawData || settings.isDevelopment())) {
    (void)rawData.append(chunk);
  }
  // Without a callback the chunk skips the splitter too, so nothing piles up in its buffer.
  if (payloadCallback) split(*index, chunk);
}

void SlamCloudPointDataClient::split(PortIndex index, QByteArrayView chunk) {
  // The size is padded to five characters, so 512 becomes "512" and two spaces; longer numbers are
  // not cut.
  LogUtils::i(slamCloudPointDataClientTag, logOperation,
              QString::fromLatin1(kindNames[index]) +
                  ", bytes: " + QString::number(chunk.size()).leftJustified(5));
  for (const QByteArray& payload : splitters[index].feed(chunk)) {
    // The callback may drop itself; a copy keeps this call alive.
    const PayloadCallback callback = payloadCallback;
    // Checked for each payload: if the callback was cleared while handling one, the rest of this
    // chunk's payloads are dropped.
    if (!callback) return;
    // Caught per payload, so one that fails neither stops those after it nor throws into the event
    // loop.
    try {
      callback(portTypes[index], payload);
    } catch (const std::exception& error) {
      qCWarning(lcDataClient).noquote()
          << "payload of" << portOf(index) << "failed:" << error.what();
    } catch (...) {
      qCWarning(lcDataClient) << "payload of" << portOf(index) << "failed";
    }
  }
}

void SlamCloudPointDataClient::setSaveRawData(bool save) {
  saveRawData = save;
  if (!save) rawData.forget();
}

std::optional<SlamCloudPointDataClient::PortIndex> SlamCloudPointDataClient::indexOf(
    quint16 port) const {
  // Should two ports be set to the same number, the first in this order gets the chunks.
  for (const PortIndex index : {pointCloudPort, posePort, framePort}) {
    if (portOf(index) == port) return index;
  }
  return std::nullopt;
}

quint16 SlamCloudPointDataClient::portOf(PortIndex index) const {
  switch (index) {
    case pointCloudPort:
      return settings.ports.pointCloud;
    case posePort:
      return settings.ports.pose;
    // portCount is a size and not a port; it is listed so that the switch covers each enumerator.
    case framePort:
    case portCount:
      break;
  }
  return settings.ports.frame;
}

}  // namespace veyrun
