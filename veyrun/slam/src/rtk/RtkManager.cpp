/*
 * Exchanges UDP datagrams with the current scanner and feeds the text it relays into that
 * scanner's RtkModule. switchDevice() sets the scanner, opens the socket and starts a chain of
 * timers; each tick greets a connected scanner and checks for silence, while handleData() takes in
 * what arrives between ticks. Modules stay in the map by serial number after a switch, but only
 * the current scanner's module is fed.
 */
#include "slam/src/rtk/RtkManager.h"

#include <sys/socket.h>

#include <netinet/in.h>

#include <QNetworkDatagram>
#include <QUdpSocket>

#include "kavo/common/log/LogWriteExt.h"
#include "slam/models/SlamRtkSupport.h"
#include "slam/src/rtk/RtkDatagram.h"
#include "utils/log/LogUtils.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

namespace {

const QString managerTag = QStringLiteral("RtkManager");

}  // namespace

RtkManager::RtkManager(TimerSource& timers, RtkLinkSettings settings, RtkModule::Clock clock,
                       QObject* parent)
    : QObject(parent), timers(timers), settings(std::move(settings)), clock(std::move(clock)) {}

RtkManager::~RtkManager() = default;

void RtkManager::switchDevice(std::shared_ptr<RtkLinkDevice> device) {
  currentDevice = std::move(device);
  // A null device or one without RTK has already become current here, so text from the previous
  // scanner is no longer decoded.
  if (!currentDevice || !isSupportRtk(currentDevice->deviceType())) return;
  const QString serial = currentDevice->serial();
  if (auto found = modules.find(serial); found != modules.end()) {
    // Emptied rather than replaced, so pointers handed out by getRtkModule() stay valid.
    found->second->clear();
  } else {
    modules.emplace(serial, std::make_unique<RtkModule>(clock));
  }
  if (!socket) {
    // The flag, not the socket, guards the task: the socket is briefly gone while reopening.
    if (!taskStarted) {
      taskStarted = true;
      scheduleTick();
    }
    openSocket();
  }
  LogUtils::i(managerTag, QStringLiteral("switchDevice"), QStringLiteral("device ") + serial);
}

RtkModule* RtkManager::getRtkModule(const RtkLinkDevice& device) {
  if (!isSupportRtk(device.deviceType())) return nullptr;
  auto& slot = modules[device.serial()];
  if (!slot) slot = std::make_unique<RtkModule>(clock);
  return slot.get();
}

quint16 RtkManager::localPort() const {
  return socket ? socket->localPort() : 0;
}

void RtkManager::scheduleTick() {
  timers.startSingleShot(tickPeriod, [this] {
    // The next shot is armed before the work, and each shot arms just one, so a single chain keeps
    // running.
    scheduleTick();
    tick();
  });
}

void RtkManager::tick() {
  if (currentDevice && currentDevice->isConnected()) sendHello();
  checkData();
}

void RtkManager::sendHello() {
  const QString target = currentDevice->targetAddress();
  const QHostAddress address(target);
  // QHostAddress parses literal addresses only and does no name lookup, so a host name ends up
  // here as well.
  if (address.isNull()) {
    LogUtils::e(managerTag, QStringLiteral("sendUdpMessage"),
                QStringLiteral("not an IP address: ") + target);
    return;
  }
  if (!socket) return;
  if (settings.datagramCheck && !settings.datagramCheck(address, settings.targetPort)) {
    LogUtils::e(managerTag, QStringLiteral("sendUdpMessage"),
                QStringLiteral("refused target ") + target);
    return;
  }
  const qint64 sent =
      socket->writeDatagram(QByteArrayLiteral("Hello"), address, settings.targetPort);
  if (sent < 0) {
    LogUtils::e(managerTag, QStringLiteral("sendUdpMessage"), socket->errorString());
    return;
  }
  LogUtils::i(managerTag, QStringLiteral("sendUdpMessage"), QStringLiteral("send message"));
}

void RtkManager::checkData() {
  auto* module = currentModule();
  if (module == nullptr || !module->lastTime()) return;
  const QDateTime last = *module->lastTime();
  // secsTo() counts full seconds: a gap of 10.9 s gives 10 and is kept, 11 s gives 11 and clears
  // the fix. With a tick every 3 s, that falls on about the fourth tick.
  if (last.secsTo(clock()) <= silenceSeconds) return;
  module->clear();
  openSocket();
  LogUtils::i(managerTag, QStringLiteral("_checkData"),
              QStringLiteral("clear rtk data lastTime:") + last.toString(Qt::ISODateWithMs));
}

void RtkManager::openSocket() {
  // A socket that has gone bad recovers here too; the old one's port is given up first.
  socket.reset();
  auto next = std::make_unique<QUdpSocket>();
  // Port 0 lets the system choose a free port, so localPort() can change with each reopening.
  if (!next->bind(settings.bindAddress, 0,
                  QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
    LogUtils::e(managerTag, QStringLiteral("_openSocket"), next->errorString());
  } else {
    // The scanner is on the computer's own link; its answers need no router.
    const int ttl = 1;
    ::setsockopt(static_cast<int>(next->socketDescriptor()), IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
    connect(next.get(), &QUdpSocket::readyRead, this, &RtkManager::handleData);
    socket = std::move(next);
  }
  // Restarts the silence count even when the bind failed, so checkData() tries again after another
  // silent period and not on each tick.
  if (auto* module = currentModule()) module->setLastTime(clock());
}

void RtkManager::handleData() {
  // Qt may hold back further readyRead signals until waiting datagrams are read, so the queue is
  // drained in one go.
  while (socket && socket->hasPendingDatagrams()) {
    const QNetworkDatagram datagram = socket->receiveDatagram();
    if (!datagram.isValid()) return;
    handleDatagram(datagram.senderAddress(), datagram.data());
  }
}

void RtkManager::handleDatagram(const QHostAddress& sender, const QByteArray& bytes) {
  // Only the current scanner may feed its fix; the sending port is not fixed by the scanner.
  if (!currentDevice) return;
  const QHostAddress target(currentDevice->targetAddress());
  // The conversion lets an IPv4 sender reported in IPv6-mapped form match an IPv4 target.
  if (target.isNull() || !sender.isEqual(target, QHostAddress::ConvertV4MappedToIPv4)) return;
  const auto cut = rtkCut(bytes);
  if (!cut) return;
  // Logged before the ASCII check, so text that is refused below can still be seen in the log.
  kavo::writeRtkLog(*this, lenientAscii(*cut));
  auto* module = currentModule();
  if (module == nullptr) return;
  if (!isAscii(*cut)) {
    LogUtils::e(managerTag, QStringLiteral("readUdpMessage"),
                QStringLiteral("relayed text is not ASCII"));
    return;
  }
  module->addRtkData(QString::fromLatin1(*cut));
}

// Looks up without creating, unlike getRtkModule(), so callers must handle null.
RtkModule* RtkManager::currentModule() const {
  if (!currentDevice || !isSupportRtk(currentDevice->deviceType())) return nullptr;
  const auto found = modules.find(currentDevice->serial());
  return found == modules.end() ? nullptr : found->second.get();
}

}  // namespace veyrun
