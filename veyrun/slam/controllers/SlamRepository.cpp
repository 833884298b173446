/*
 * Keeps the stored scanners' addresses and connection states up to date and decides which scanner
 * is the current one. Timer ticks and network changes both end in checkDevicesConnection, which
 * runs under one shared async lock; addDevice takes the same lock and so waits for a running
 * cycle. A Wi-Fi change also goes to validateOnWifi, which looks the network up in the store or
 * adds its scanner, then calls setCurrentDevice. The repository may be destroyed while a coroutine
 * is suspended, so coroutines that use members after a co_await test a QPointer first.
 */
#include "slam/controllers/SlamRepository.h"

#include <cstdlib>
#include <vector>

#include <QLoggingCategory>
#include <QPointer>

#include "app/Messages.h"
#include "slam/controllers/RepositoryWifi.h"
#include "slam/controllers/SlamControlContext.h"
#include "slam/controllers/SlamControllerFactory.h"
#include "slam/controllers/ToastLayer.h"
#include "slam/models/SlamModelTable.h"
#include "slam/service/SlamDeviceManager.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

// Info is the lowest level enabled by default, so the qCDebug lines here stay silent until a
// logging rule turns them on.
Q_LOGGING_CATEGORY(lcRepository, "veyrun.slam.repository", QtInfoMsg)

const QString repositoryTag = QStringLiteral("SlamRepository");
const QString managerTag = QStringLiteral("SlamManager");

// The one installed repository; set once by the entry.
std::unique_ptr<SlamRepository>& installed() {
  static std::unique_ptr<SlamRepository> repository;
  return repository;
}

// Returns a comparison key, not an answer: "ab_12 " and "AB_12" both give "AB_12". Both sides of a
// comparison have to go through it.
QString sameWifi(const QString& name) {
  return name.trimmed().toUpper();
}

// A network device's serial as announced may carry line ends.
QString cleanSerial(QString serial) {
  // trimmed() alone would strip only the two ends; removing line ends first also joins a serial
  // broken in the middle, so "AB12\r\n34" becomes "AB1234".
  serial.remove(u'\n');
  serial.remove(u'\r');
  return serial.trimmed();
}

// Runs a device request nobody waits for. The device guards itself: one deleted meanwhile ends
// the request with an error.
template <class T>
QCoro::Task<> runUnawaited(QCoro::Task<T> task) {
  static_cast<void>(co_await std::move(task));
}

// The serial number a current device is known by; no device is a value of its own.
std::optional<std::optional<QString>> serialOf(const SlamDevicePtr& device) {
  // An empty outer value means no device; a set outer value with an empty inner one means a device
  // whose serial number is unknown. Going from the first to the second therefore counts as a
  // change in setCurrentDevice.
  if (!device) return std::nullopt;
  return device->sn;
}

}  // namespace

SlamRepository::SlamRepository(SlamRepositoryDeps deps, SlamRepositoryTimings timings,
                               QObject* parent)
    : QObject(parent),
      store(deps.store),
      devices(deps.devices),
      connection(deps.connection),
      wifi(deps.wifi),
      control(deps.control),
      clock(deps.clock),
      timings(timings),
      probe(deps.control.http, deps.control.api, deps.clock, timings),
      isFirmwareDownloading(std::move(deps.isFirmwareDownloading)),
      lastCheckTime(deps.clock.now()) {
  // The builder gets a repository whose members are initialised but which has no running timer, no
  // listeners and no current device yet.
  if (deps.makeChecks) checks = deps.makeChecks(*this);
  // Only the interval is set here; startUp starts the timer at its end, so no tick comes before
  // the store has been read.
  checkTimer.setInterval(timings.checkPeriod);
  QObject::connect(&checkTimer, &QTimer::timeout, this, &SlamRepository::onTick);
  if (deps.registerReceiver) deps.registerReceiver(*this);
  detach(startUp());
}

SlamRepository::~SlamRepository() = default;

SlamRepository& SlamRepository::instance() {
  if (!installed()) {
    qFatal("SlamRepository::instance() before SlamRepository::install()");
  }
  return *installed();
}

// Destroys a repository installed earlier, and references taken from instance() die with it. After
// installing null, instance() aborts again.
void SlamRepository::install(std::unique_ptr<SlamRepository> repository) {
  installed() = std::move(repository);
}

// Holds the lock from the first step to ready, so a cycle requested during the load waits behind
// it.
QCoro::Task<> SlamRepository::startUp() {
  QPointer<SlamRepository> self(this);
  // Declared before the guard and so destroyed after it: the guard still has a mutex to unlock
  // when the repository is already gone.
  const std::shared_ptr<AsyncMutex> held = lock;
  AsyncMutex::Guard guard = co_await held->lock();
  if (!self) co_return;
  // Listening begins before the store is read, so a Wi-Fi change during the load is not missed.
  QObject::connect(&connection, &ConnectionController::changed, this,
                   [this] { detach(onConnectionChanged()); });
  const DeviceStoreResult<void> loaded = co_await store.updateDeviceList();
  if (!self) co_return;
  // A failed load is logged and start-up goes on: the listeners, the timer and ready do not depend
  // on it.
  if (!loaded) {
    LogUtils::e(repositoryTag, QStringLiteral("init"),
                QStringLiteral("the known devices could not be read: ") + loaded.error().detail);
  }
  discoveryWatch = devices.onSlamChanged(
      [this](const QList<SlamNetworkDevice>& networkDevices) { onDiscovery(networkDevices); });
  QObject::connect(&store, &SlamDeviceStore::deviceListChanged, this,
                   &SlamRepository::onDeviceList);
  // The list loaded above has seen no listener yet.
  onDeviceList();
  checkTimer.start();
  started = true;
  emit ready();
}

void SlamRepository::onTick() {
  // A cycle can take far longer than the period (three probe limits on a silent SDK): ticks
  // meanwhile are dropped, never queued behind it.
  if (lock->isLocked()) return;
  // Nothing else runs on the UI thread between the test above and the lock() in this coroutine, so
  // a tick that passes the test finds the lock free.
  detach(runTimedCycle());
}

QCoro::Task<> SlamRepository::runTimedCycle() {
  QPointer<SlamRepository> self(this);
  const std::shared_ptr<AsyncMutex> held = lock;
  AsyncMutex::Guard guard = co_await held->lock();
  if (!self) co_return;
  co_await checkDevicesConnection();
}

void SlamRepository::requestCycle() {
  // One request waiting for its turn stands for every change that comes meanwhile.
  if (cycleRequested) return;
  // Set before detach, because the coroutine may get a free lock and clear the flag within that
  // call. Set afterwards, the flag would stay true and no later change would queue a cycle.
  cycleRequested = true;
  detach(runRequestedCycle());
}

QCoro::Task<> SlamRepository::runRequestedCycle() {
  QPointer<SlamRepository> self(this);
  const std::shared_ptr<AsyncMutex> held = lock;
  AsyncMutex::Guard guard = co_await held->lock();
  if (!self) co_return;
  // A change from here on may come too late for this cycle's probes: it queues the next one.
  cycleRequested = false;
  co_await checkDevicesConnection();
}

QCoro::Task<> SlamRepository::checkDevicesConnection() {
  const std::chrono::microseconds now = clock.now();
  // The caller holds the lock. Spacing runs from start to start: with 3000000 µs and a cycle begun
  // at 10 s, a request at 12 s does nothing and one at 13 s runs. A cycle longer than the spacing
  // may be followed by the next at once.
  if (now - lastCheckTime < timings.cycleSpacing) co_return;
  qCDebug(lcRepository) << "getSnCode:_checkDevicesConnection";
  lastCheckTime = now;
  // Copies: the store may reload while the probes run.
  const SlamDeviceList stored = store.deviceList();
  std::vector<QCoro::Task<>> runs;
  runs.reserve(static_cast<std::size_t>(stored.size()));
  // Tasks start at once, so every scanner is probed side by side.
  for (const SlamDevicePtr& device : stored) runs.push_back(checkInCycle(device));
  // The runs are already under way, so awaiting them in turn takes as long as the slowest, not
  // their sum. The lock stays held until the last one ends.
  for (QCoro::Task<>& run : runs) co_await std::move(run);
}

QCoro::Task<> SlamRepository::checkInCycle(SlamDevicePtr device) {
  // An exception ends this scanner's check only. Let out, it would surface at the co_await in
  // checkDevicesConnection, which would then stop waiting for the remaining runs.
  try {
    co_await checkDeviceConnectState(device);
    if (device->connectState() == SlamConnectErrorState::connected) {
      // Both reads are detached so that a slow answer does not prolong the cycle and the lock it
      // holds.
      detach(runUnawaited(device->getErrorStatus()));
      detach(runUnawaited(device->getWorkStatus()));
    }
  } catch (const std::exception& e) {
    qCDebug(lcRepository).noquote() << "check failed:" << e.what();
  }
}

QCoro::Task<> SlamRepository::checkDeviceConnectState(SlamDevicePtr device) {
  if (!device) co_return;
  QPointer<SlamRepository> self(this);
  const SlamConnectErrorState state = co_await validateConnectState(device);
  if (!self) co_return;
  device->setConnectState(state);
  if (state != SlamConnectErrorState::errorSlamSdk) co_return;
  if (control.toasts) {
    control.toasts->showToast(Messages::text(
        QStringLiteral("slamConnectionErrorSdk"),
        QStringLiteral("Connection abnormal, please restart the SLAM device and try again. If "
                       "this happen some times, please contact the after-sales staff")));
  }
  LogUtils::e(QStringLiteral("SlamItemController"), QStringLiteral("checkConnectState"),
              device->sn.value_or(QString()) + QStringLiteral(" -- ") +
                  slamConnectErrorStateText(state) + QStringLiteral(" "));
}

QCoro::Task<SlamConnectErrorState> SlamRepository::validateConnectState(SlamDevicePtr device) {
  const QString currentWifi = connection.currentWifi().value_or(QString());
  co_return co_await probe.validate(std::move(device), currentWifi);
}

QCoro::Task<> SlamRepository::onConnectionChanged() {
  QPointer<SlamRepository> self(this);
  LogUtils::i(repositoryTag, QStringLiteral("PellarRepository"),
              QStringLiteral("update Connection ") +
                  connection.currentWifi().value_or(QStringLiteral("null")));
  emit changed();
  // Losing the Wi-Fi ends the checks but keeps the current device. With a Wi-Fi, the look-up is
  // left out while another one runs or a firmware package downloads.
  if (!connection.currentWifi()) {
    disconnect();
  } else if (!checking && !(isFirmwareDownloading && isFirmwareDownloading())) {
    // The pointer is a parameter, not a capture: parameters are kept in the coroutine frame, while
    // captures would die with this temporary lambda at the first suspension.
    detach([](QPointer<SlamRepository> repository) -> QCoro::Task<> {
      if (repository) static_cast<void>(co_await repository->validateOnWifi());
    }(this));
  }
  static_cast<void>(co_await connection.getCurrentWifi());
  if (!self) co_return;
  // Under the lock like the timed cycles, so a change during a long cycle never starts a
  // second one beside it (duplicate probes and toasts).
  requestCycle();
}

void SlamRepository::onDiscovery(const QList<SlamNetworkDevice>& networkDevices) {
  for (const SlamNetworkDevice& networkDevice : networkDevices) {
    // An announcement without a host is skipped, so it cannot wipe an address the device already
    // has.
    if (networkDevice.host.isEmpty()) continue;
    const QString serial = cleanSerial(networkDevice.serial);
    for (const SlamDevicePtr& device : store.deviceList()) {
      if (device->sn == serial) device->setIp(networkDevice.host);
    }
  }
}

void SlamRepository::onDeviceList() {
  const QList<SlamNetworkDevice> networkDevices = devices.slamDevices();
  for (const SlamDevicePtr& device : store.deviceList()) {
    const SlamNetworkDevice* match = nullptr;
    for (const SlamNetworkDevice& networkDevice : networkDevices) {
      if (!networkDevice.host.isEmpty() && device->sn == cleanSerial(networkDevice.serial)) {
        match = &networkDevice;
        break;
      }
    }
    // There are three outcomes: an announced host is taken over, a device missing from a non-empty
    // list loses its address, and with an empty list the address stays, since no announcements say
    // nothing about this scanner.
    if (match) {
      device->setIp(match->host);
    } else if (!networkDevices.isEmpty()) {
      // Back to the generation's default host; the JSON-RPC link stays.
      device->setIp(std::nullopt);
    }
  }
}

void SlamRepository::setCurrentDevice(SlamDevicePtr device) {
  // Both comparisons are made before the move replaces the old device. Another object with the
  // same serial number emits currentDeviceChanged but not `changed`.
  const auto previousSerial = serialOf(current);
  const bool otherObject = device != current;
  current = std::move(device);
  if (otherObject) emit currentDeviceChanged();
  if (current) connect(*current);
  if (serialOf(current) != previousSerial) emit changed();
}

// This name and disconnect hide the QObject functions inside the class, which is why signal
// connections here spell out QObject::connect.
void SlamRepository::connect(SlamDevice& device) {
  if (checks) checks->connect(device);
}

void SlamRepository::disconnect() {
  if (checks) checks->disconnect();
}

SlamDevicePtr SlamRepository::findStoredByWifi(const QString& name) const {
  const auto withSsid = [this](const QString& wanted) -> SlamDevicePtr {
    // A device without an SSID compares as empty text, so without this test an empty name would
    // match the first such device.
    if (wanted.isEmpty()) return nullptr;
    for (const SlamDevicePtr& device : store.deviceList()) {
      if (sameWifi(device->ssid.value_or(QString())) == wanted) return device;
    }
    return nullptr;
  };
  // Scanners are stored under their full access-point name, whose model pattern has a "_".
  if (SlamDevicePtr full = withSsid(sameWifi(name))) return full;
  // For "Model_AB12" the first search wants "MODEL_AB12" and this one "AB12". Without a "_",
  // lastIndexOf gives -1 and mid(0) the whole name, so the search is merely repeated.
  return withSsid(sameWifi(name.mid(name.lastIndexOf(u'_') + 1)));
}

QCoro::Task<SlamConnectState> SlamRepository::validateOnWifi() {
  if (checking) co_return SlamConnectState::checking;
  // Paths from here on have to see the flag cleared: the return for a nameless network does it
  // directly, the later ones rely on releaseCheckingLater. Otherwise further calls would only
  // answer `checking`.
  checking = true;
  QPointer<SlamRepository> self(this);
  const ConnectedWifi details = co_await wifi.getConnectedWifi();
  if (!self) co_return SlamConnectState::error;
  lastWifiName = details.wifi;
  emit changed();
  const QString name = details.wifi.value_or(QString());
  qCDebug(lcRepository).noquote() << "wifi:" << name
                                  << "bssid:" << details.bssid.value_or(QStringLiteral("null"))
                                  << "wifiIP:" << details.wifiIP.value_or(QStringLiteral("null"));
  qCDebug(lcRepository).noquote() << "-------current wifi-------";
  qCDebug(lcRepository).noquote() << name;
  qCDebug(lcRepository).noquote() << "----------------";
  const QString suffix = name.mid(name.lastIndexOf(u'_') + 1);
  // A name that ends in "_" has an empty suffix and is treated like no network.
  if (name.isEmpty() || suffix.isEmpty()) {
    checking = false;
    co_return SlamConnectState::disconnect;
  }
  SlamDevicePtr found = findStoredByWifi(name);
  // The hold counts from the look-up, not from the end. Adding a scanner can wait 2000 ms between
  // serial reads and so outlast the 1000 ms, letting a second validation run beside it; the check
  // under the lock in addDevice then finds the serial number already stored.
  detach(releaseCheckingLater());
  if (!found) {
    const bool onScanner = co_await connection.isConnectingSlamDevice();
    if (!self) co_return SlamConnectState::error;
    if (!onScanner) co_return SlamConnectState::disconnect;
    SlamDevicePtr added = co_await addDeviceByWifi(name);
    if (!self) co_return SlamConnectState::error;
    // Also runs when nothing could be added: null then clears the current device and the answer is
    // `error`.
    setCurrentDevice(added);
    co_return added ? SlamConnectState::connectNotAdded : SlamConnectState::error;
  }
  qCDebug(lcRepository).noquote() << "查找到当前 设备" + name;
  setCurrentDevice(found);
  co_return current ? SlamConnectState::connectLocal : SlamConnectState::error;
}

QCoro::Task<> SlamRepository::releaseCheckingLater() {
  QPointer<SlamRepository> self(this);
  co_await clock.sleep(timings.validationHold);
  if (self) checking = false;
}

QCoro::Task<> SlamRepository::addDevice(SlamDevicePtr device) {
  if (!device) co_return;
  QPointer<SlamRepository> self(this);
  const std::shared_ptr<AsyncMutex> held = lock;
  AsyncMutex::Guard guard = co_await held->lock();
  if (!self) co_return;
  const QString serial = device->sn.value_or(QString());
  // Tested after the lock is taken, so of two adds for one serial number the second sees the first
  // one's result.
  if (serial.size() <= 4 || store.findDeviceBySn(serial)) co_return;
  LogUtils::i(managerTag, QStringLiteral("addDevice"), QStringLiteral("添加设备 ") + serial);
  // Copies only the BaseSlamDevice part of the controller, so the store receives plain data and
  // not this object.
  const BaseSlamDevice record = *device;
  const DeviceStoreResult<void> saved = co_await store.saveDevice(record);
  if (!self) co_return;
  if (!saved) {
    LogUtils::e(managerTag, QStringLiteral("addDevice"),
                serial + QStringLiteral(" could not be stored: ") + saved.error().detail);
    co_return;
  }
  addedDevices.add(AddDeviceEvent{});
  emit changed();
}

SlamDevicePtr SlamRepository::makeController(const BaseSlamDevice& record) const {
  return SlamDevicePtr(SlamControllerFactory::createController(record, control));
}

QCoro::Task<bool> SlamRepository::getSnCodeWithRetry(SlamDevicePtr device) {
  const QString ssid = device->ssid.value_or(QString());
  // Only logged: a scanner being added by Wi-Fi arrives here with an empty serial number, and
  // reading it is the purpose of the loop.
  if (!device->sn || device->sn->isEmpty()) {
    LogUtils::e(managerTag, QStringLiteral("_ensureSnCode"), ssid + QStringLiteral("设备无sn号"));
  }
  QPointer<SlamRepository> self(this);
  for (int attempt = 1; attempt <= timings.snAttempts; ++attempt) {
    const ControlResult<std::optional<QString>> read = co_await device->getSnCode();
    if (!self) co_return false;
    if (!read) {
      LogUtils::e(
          managerTag, QStringLiteral("_ensureSnCode"),
          QStringLiteral("获取sn失败, ") + ssid + QStringLiteral(", ") + read.error().detail);
    }
    // The device's own field decides, not the answer, because a read can succeed and still bring
    // no serial number.
    if (device->sn && !device->sn->isEmpty()) {
      LogUtils::e(managerTag, QStringLiteral("_ensureSnCode"),
                  QStringLiteral("获取sn成功, ") + *device->sn);
      co_return true;
    }
    // The wait follows the last attempt too: three failures at 2000 ms add 6 seconds to the time
    // of the requests.
    co_await clock.sleep(timings.snRetryWait);
    if (!self) co_return false;
  }
  co_return false;
}

QCoro::Task<SlamDevicePtr> SlamRepository::addDeviceByWifi(QString name) {
  BaseSlamDevice record;
  record.ssid = name;
  record.password = QString();
  record.sn = QString();
  record.name = QString();
  SlamDevicePtr made = makeController(record);
  if (!made) {
    LogUtils::e(managerTag, QStringLiteral("addDeviceByWifi"),
                QStringLiteral("no controller for the scanner of ") + name);
    co_return SlamDevicePtr();
  }
  QPointer<SlamRepository> self(this);
  const bool read = co_await getSnCodeWithRetry(made);
  if (!self || !read) co_return SlamDevicePtr();
  const QString serial = *made->sn;
  qCDebug(lcRepository).noquote() << "-------deviceName-------";
  qCDebug(lcRepository).noquote() << serial;
  // addDevice returns nothing, whether it stored the device, found it stored already or refused
  // it; the look-up below tells.
  co_await addDevice(made);
  if (!self) co_return SlamDevicePtr();
  // The store's own controller: a second object for a stored serial would split the current
  // device from the one every check and screen works on.
  co_return store.findDeviceBySn(serial);
}

QCoro::Task<SlamDevicePtr> SlamRepository::addDeviceByIP(QString address,
                                                         std::optional<QString> name) {
  // A given name serves as SSID, serial number and device name, and the scanner is not asked; the
  // address then appears only in the error log.
  BaseSlamDevice record;
  record.ssid = name;
  record.sn = name;
  record.password = QString();
  record.name = QString();
  SlamDevicePtr made = makeController(record);
  if (!made) {
    LogUtils::e(repositoryTag, QStringLiteral("addDeviceByIP"),
                QStringLiteral("no controller for the scanner at ") + address);
    co_return SlamDevicePtr();
  }
  QPointer<SlamRepository> self(this);
  const bool byAddress = !name;
  if (byAddress) {
    made->setIp(address);
    const bool read = co_await getSnCodeWithRetry(made);
    if (!self) co_return SlamDevicePtr();
    if (!read) {
      LogUtils::i(repositoryTag, QStringLiteral("addDeviceByIP"),
                  QStringLiteral("_getSnCodeWithRetry null"));
      co_return SlamDevicePtr();
    }
    made->name = made->sn;
  } else {
    made->name = name;
  }
  const QString serial = made->sn.value_or(QString());
  qCDebug(lcRepository).noquote() << "-------deviceName-------";
  LogUtils::i(repositoryTag, QStringLiteral("addDeviceByIP"), serial);
  co_await addDevice(made);
  if (!self) co_return SlamDevicePtr();
  SlamDevicePtr stored = store.findDeviceBySn(serial);
  // The scanner answered there; the stored controller would otherwise start on its default.
  if (stored && byAddress) stored->setIp(address);
  co_return stored;
}

bool SlamRepository::isSupportedDevice(const QString& name) const {
  return slamWifiConfig().isSlam(name);
}

QCoro::Task<> SlamRepository::processNfcMsg(QString text) {
  const QString operation = QStringLiteral("processNfcMsg");
  const Result<BaseSlamDevice, NfcTextError> read = BaseSlamDevice::fromString(text);
  // Never the text itself: it holds the access point's password.
  if (!read) {
    LogUtils::e(repositoryTag, operation, QStringLiteral("unreadable NFC text"));
    co_return;
  }
  const BaseSlamDevice record = *read;
  const QString ssid = record.ssid.value_or(QString());
  const QString serial = record.sn.value_or(QString());
  if (!isSupportedDevice(ssid)) {
    LogUtils::e(repositoryTag, operation, QStringLiteral("no supported model: ") + ssid);
    co_return;
  }
  // addDevice would refuse such a serial number without a word; testing here leaves an error line
  // and stops before the Wi-Fi is joined.
  if (serial.size() <= 4) {
    LogUtils::e(repositoryTag, operation, QStringLiteral("serial number too short: ") + serial);
    co_return;
  }
  QPointer<SlamRepository> self(this);
  const DeviceStoreResult<bool> exists = co_await store.existDeviceBySn(serial);
  if (!self) co_return;
  // After a failed look-up nothing is stored, but the Wi-Fi below is still joined.
  if (!exists) {
    LogUtils::e(repositoryTag, operation,
                serial + QStringLiteral(" could not be looked up: ") + exists.error().detail);
  } else if (!*exists) {
    SlamDevicePtr made = makeController(record);
    if (!made) {
      LogUtils::e(repositoryTag, operation, QStringLiteral("no controller for ") + serial);
      co_return;
    }
    co_await addDevice(made);
    if (!self) co_return;
  }
  // Read after the awaits, since the network may have changed while the device was being added. An
  // unknown Wi-Fi counts as another one.
  const std::optional<QString> currentWifi = connection.currentWifi();
  if (!currentWifi || sameWifi(*currentWifi) != sameWifi(ssid)) {
    co_await wifi.connectSlamWifi(ssid, record.password.value_or(QString()));
  }
}

void SlamRepository::handleEvent(const BaseEvent& /*event*/) {}

std::optional<WebDavScanner> SlamRepository::currentScanner() const {
  if (!current) return std::nullopt;
  const SlamDeviceType type = current->deviceType();
  // An unknown model is grouped with pellar, so its address is compared with pellarHost below.
  const bool secondGeneration = type != SlamDeviceType::pellar && type != SlamDeviceType::unknown;
  const QString address = current->ip();
  const QString& defaultHost = secondGeneration ? control.api.sorvikHost : control.api.pellarHost;
  // The generation's default is no address of the scanner's own.
  if (address.isEmpty() || address == defaultHost) return WebDavScanner{secondGeneration, {}};
  return WebDavScanner{secondGeneration, address};
}

}  // namespace veyrun
