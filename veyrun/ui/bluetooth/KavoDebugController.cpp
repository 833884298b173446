/*
 * Drives the receiver debug page: the first picked device gets a link that is bound to the
 * app-wide RtkHelper, and button presses become commands sent through that helper. Text from the
 * link and reports of what was written go into two message boxes, of which only the received one
 * is filtered. Work that waits for an answer takes a weak copy of the alive flag first and drops
 * its result when the page has closed meanwhile. After close() the controller accepts no device,
 * text or command.
 */
#include "ui/bluetooth/KavoDebugController.h"

#include "utils/Detached.h"

#include <QDebug>
#include <QTimer>

#include "kavo/rtk/RtkHelper.h"
#include "kavo/rtk/core/Commands.h"
#include "kavo/rtk/core/SentenceRedaction.h"
#include "kavo/rtk/core/connection/bluetooth/BluetoothLEConnection.h"
#include "kavo/rtk/device/KavoDevice.h"
#include "slam/controllers/ToastLayer.h"
#include "slam/src/protocol/gatt/GattLink.h"

namespace veyrun {
namespace {

// Only the listed commands may run in every environment. The default makes a newly added command
// development-only until it gets a case here.
bool needsDev(KavoDebugCommand command) {
  switch (command) {
    case KavoDebugCommand::mountPoints:
    case KavoDebugCommand::version:
    case KavoDebugCommand::imei:
    case KavoDebugCommand::imsi:
    case KavoDebugCommand::ccid:
      return false;
    default:
      return true;
  }
}

// Starts from the write failure text, so an error that is neither a timeout nor a cancellation
// reads that way. A timeout of IMEIGET gives "CommandError: IMEIGET timed out".
QString commandErrorText(const QString& name, const kavo::CommandError& error) {
  QString why = QStringLiteral("could not be written");
  if (error.type == kavo::ErrorType::timeout) why = QStringLiteral("timed out");
  if (error.type == kavo::ErrorType::cancelled) why = QStringLiteral("was cancelled");
  return QStringLiteral("CommandError: %1 %2").arg(name, why);
}

}  // namespace

KavoDebugController::KavoDebugController(KavoDebugDeps deps, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {
  // The model asks this filter about each line, so a switch has to change the filter first and
  // then call refilter(). The sent box gets no filter and shows every line.
  received.setFilter([this](const QString& text) { return filter.passes(text); });
  loadAccount();
}

KavoDebugController::~KavoDebugController() {
  close();
}

OwnedTask<> KavoDebugController::loadAccount() {
  // Copied into the coroutine before the wait, because the controller, and alive with it, may be
  // gone when the account arrives. Until then account keeps its default value.
  const std::weak_ptr<bool> weak = alive;
  NtripTestAccount loaded = co_await NtripTestAccount::load(deps.secrets);
  const auto living = weak.lock();
  if (living && *living) account = std::move(loaded);
}

void KavoDebugController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

void KavoDebugController::chooseDevice(const QBluetoothDeviceInfo& picked) {
  // The device is never cleared again, so a later pick is ignored even when the first connection
  // failed.
  if (closed || state.device) return;
  State next = state;
  next.device = picked;
  // Has to precede startLink(), which reads the device out of state.
  setState(std::move(next));
  startLink();
}

void KavoDebugController::startLink() {
  qInfo().noquote() << "[bluetooth] 初始化连接";
  const std::weak_ptr<bool> weak = alive;
  link = std::make_shared<kavo::BluetoothLEConnection>(deps.makeGattLink(*state.device),
                                                       [this, weak](const QString& text) {
                                                         const auto living = weak.lock();
                                                         if (living && *living)
                                                           updateSendText(text);
                                                       });
  // This listener holds a plain this, unlike the two callbacks with a weak flag; it relies on
  // close() cancelling the subscription. It is in place before the helper gets the link, so early
  // texts reach the box.
  textSubscription = link->data().listen([this](const QString& text) { updateText(text); });
  kavo::RtkHelper::getInstance(*link, [this, weak](bool connected) {
    const auto living = weak.lock();
    if (!living || !*living) return;
    deps.toasts.showToast(connected ? QStringLiteral("连接成功") : QStringLiteral("连接失败！"));
    emit connectFinished(connected);
  });
}

void KavoDebugController::close() {
  if (closed) return;
  closed = true;
  *alive = false;
  textSubscription.cancel();
  // Without a link the helper was never bound by this page, so there is nothing to stop.
  if (!link) return;
  // The helper's stop awaits the link's disconnect, so the link lives until it is done and
  // one turn more, for the connect attempt it ended.
  [](std::shared_ptr<kavo::BluetoothLEConnection> ending) -> QCoro::Task<> {
    // The link is a parameter and not a capture: parameters live in the coroutine's own frame
    // across the wait, while captures would vanish with the temporary lambda.
    co_await kavo::RtkHelper::instance().stop();
    // The empty callback exists for its capture, which holds a reference to the link until the
    // event loop has run it.
    QTimer::singleShot(0, [ending] {});
  }(std::move(link));
}

void KavoDebugController::updateText(const QString& text) {
  if (closed) return;
  // The kind is judged from the text as it came, while the box stores the result of
  // redactSentences(). The filter therefore matches against that stored form too.
  received.append({kavo::redactSentences(text), receivedType(text)});
  emit receivedAppended(state.autoScroll);
}

void KavoDebugController::updateSendText(const QString& text) {
  if (closed) return;
  sent.append({text, sentType(text)});
  emit sentAppended();
}

void KavoDebugController::press(int command) {
  // The page passes the button's number, from 0 for mountPoints to 12 for upgrade. A command added
  // after upgrade must become the new upper bound here, or its button does nothing.
  if (command < 0 || command > static_cast<int>(KavoDebugCommand::upgrade)) return;
  press(static_cast<KavoDebugCommand>(command));
}

void KavoDebugController::press(KavoDebugCommand command) {
  if (closed) return;
  // Checked before the device, so a barred command is recorded even when nothing is connected.
  if (needsDev(command) && !deps.isDev()) {
    // Not an exception: one record in the error file, and the page goes on.
    deps.recordError(
        QStringLiteral("UnimplementedError: this command is for the development "
                       "environment only"));
    return;
  }
  // startLink() is what binds the helper to this page's link, so the helper is fetched only once a
  // link exists.
  if (!state.device || !link) return;
  kavo::RtkHelper& helper = kavo::RtkHelper::instance();
  kavo::RtkProxy& proxy = helper.rtkProxy();
  const auto timeout = deps.commandTimeout;
  switch (command) {
    case KavoDebugCommand::mountPoints:
      showSourceNodes();
      break;
    case KavoDebugCommand::version:
      showVersion();
      break;
    case KavoDebugCommand::imei:
      sendChecked(proxy.send<kavo::IMEI>(kavo::Commands::getIMEI(), true, timeout),
                  QStringLiteral("IMEIGET"));
      break;
    case KavoDebugCommand::imsi:
      sendChecked(proxy.send<kavo::IMSI>(kavo::Commands::getIMSI(), true, timeout),
                  QStringLiteral("IMSIGET"));
      break;
    case KavoDebugCommand::ccid:
      sendChecked(proxy.send<kavo::CCID>(kavo::Commands::getCCID(), true, timeout),
                  QStringLiteral("CCIDGET"));
      break;
    case KavoDebugCommand::setNtrip: {
      const auto [host, port] = deps.firstCaster();
      kavo::NTripInfo info;
      info.host = host;
      info.port = QString::number(port);
      info.mountPoint = mountPoint;
      info.username = account.user;
      info.password = account.password;
      helper.setNTrip(info);
      break;
    }
    case KavoDebugCommand::getNtrip:
      helper.getNTrip();
      break;
    case KavoDebugCommand::setPpk:
      helper.setPPK(kavo::PPKInfo{QStringLiteral("1"), QStringLiteral("200"), QStringLiteral("5"),
                                  QStringLiteral("22.55472065944444"),
                                  QStringLiteral("113.90410555888886"), QStringLiteral("22.54")});
      break;
    case KavoDebugCommand::recover:
      helper.recover();
      break;
    case KavoDebugCommand::satellitesOn:
    case KavoDebugCommand::satellitesOff:
      // Both buttons share this call; the comparison passes true for satellitesOn and false for
      // satellitesOff.
      sendChecked(proxy.send<kavo::AckResult>(
                      kavo::Commands::satelliteInfo(command == KavoDebugCommand::satellitesOn),
                      false, timeout),
                  QStringLiteral("SATEGSV"));
      break;
    case KavoDebugCommand::testServer:
      sendChecked(proxy.send<kavo::AckResult>(kavo::Commands::testServer(), false, timeout),
                  QStringLiteral("TSERVER"));
      break;
    case KavoDebugCommand::upgrade:
      sendChecked(proxy.send<kavo::AckResult>(kavo::Commands::upgrade(), false, timeout),
                  QStringLiteral("UPGRADE"));
      break;
  }
}

template <class T>
OwnedTask<> KavoDebugController::sendChecked(QCoro::Task<kavo::CommandResult<T>> sending,
                                             QString name) {
  // The task and the name are taken by value and so survive the wait in the coroutine's frame. A
  // success ends silently; a failure is recorded only while the page is still open.
  const std::weak_ptr<bool> weak = alive;
  const kavo::CommandResult<T> result = co_await std::move(sending);
  const auto living = weak.lock();
  if (!living || !*living || result.has_value()) co_return;
  deps.recordError(commandErrorText(name, result.error().code));
}

OwnedTask<> KavoDebugController::showVersion() {
  const std::weak_ptr<bool> weak = alive;
  kavo::RtkProxy& proxy = kavo::RtkHelper::instance().rtkProxy();
  const kavo::CommandResult<kavo::VersionInfo> result = co_await proxy.send<kavo::VersionInfo>(
      kavo::Commands::getVersion(), true, deps.commandTimeout);
  const auto living = weak.lock();
  if (!living || !*living) co_return;
  if (!result.has_value()) {
    deps.recordError(commandErrorText(QStringLiteral("GETVER"), result.error().code));
    co_return;
  }
  const kavo::VersionInfo& version = result.value();
  // A field the receiver left out becomes an empty string, so the page always gets four lines,
  // some perhaps with a label alone.
  const QString type = version.type.value_or(QString());
  const QString hardware = version.hardwareVersion.value_or(QString());
  const QString software = version.softwareVersion.value_or(QString());
  const QString serial = version.serialNumber.value_or(QString());
  qInfo().noquote() << QStringLiteral("_setVersion: ") +
                           QStringList{type, hardware, software, serial}.join(QStringLiteral(", "));
  emit versionShown({QStringLiteral("类型: ") + type, QStringLiteral("硬件版本: ") + hardware,
                     QStringLiteral("软件版本: ") + software, QStringLiteral("SN号: ") + serial});
}

OwnedTask<> KavoDebugController::showSourceNodes() {
  const std::weak_ptr<bool> weak = alive;
  const QString port = QString::number(deps.firstCaster().second);
  const QList<kavo::MountPointInfo> rows = co_await kavo::RtkHelper::instance().getMountPoint(port);
  const auto living = weak.lock();
  if (!living || !*living) co_return;
  QStringList lines;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    // Numbers the lines from 1 and keeps rows without a name: a first row "A" and a second without
    // a mount point give "1: A" and "2: null". The name is inserted last, so a percent sign in it
    // is not taken for a placeholder.
    lines << QStringLiteral("%1: %2").arg(i + 1).arg(
        rows[i].mountPoint().value_or(QStringLiteral("null")));
  }
  emit sourceNodesShown(lines);
}

void KavoDebugController::startSimulator() {
  detach(connectSimulator());
}

OwnedTask<> KavoDebugController::connectSimulator() {
  if (kavo::KavoDevice* current = kavo::RtkHelper::currentDevice()) {
    // The current device has to finish disconnecting before the test device is connected. Nothing
    // after the wait touches a member, so no alive check is needed.
    co_await current->disconnect();
  }
  kavo::RtkHelper::connectTestDevice();
}

void KavoDebugController::stopSimulator() {
  if (kavo::KavoDevice* current = kavo::RtkHelper::currentDevice()) {
    // The result is dropped because, unlike in connectSimulator(), no step has to follow the
    // disconnect.
    static_cast<void>(current->disconnect());
  }
}

void KavoDebugController::setAutoScroll(bool on) {
  State next = state;
  next.autoScroll = on;
  setState(std::move(next));
}

void KavoDebugController::setGgaOnly(bool on) {
  // Setting the same value again returns early and spares a walk through the whole log.
  if (on == state.ggaOnly) return;
  filter.setGgaOnly(on);
  State next = state;
  next.ggaOnly = on;
  switchChanged(std::move(next));
}

void KavoDebugController::setHideGga(bool on) {
  if (on == state.hideGga) return;
  filter.setHideGgaAndSatellites(on);
  State next = state;
  next.hideGga = on;
  switchChanged(std::move(next));
}

void KavoDebugController::setHideErrors(bool on) {
  if (on == state.hideErrors) return;
  filter.setHideErrorCodes(on);
  State next = state;
  next.hideErrors = on;
  switchChanged(std::move(next));
}

void KavoDebugController::switchChanged(State next) {
  received.refilter();
  setState(std::move(next));
}

}  // namespace veyrun
