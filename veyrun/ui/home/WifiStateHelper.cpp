/*
 * Reads the current Wi-Fi link, tests whether the internet answers, joins a scanner's network and
 * turns connectivity notices into app events. One helper is installed for the process and reached
 * through getInstance, which aborts when none is there. The Wi-Fi layer may be null: the reads
 * then give empty values and joining does nothing. isOnline runs a host lookup against a timer,
 * and the two meet in a shared OnlineRace that keeps the first outcome.
 */
#include "ui/home/WifiStateHelper.h"

#include <exception>
#include <stdexcept>

#include <qcoro/qcorosignal.h>

#include "channel/BinaryMessenger.h"
#include "channel/HostError.h"
#include "slam/controllers/WifiControl.h"
#include "ui/home/HostResolver.h"
#include "ui/home/LookupDone.h"
#include "utils/Detached.h"
#include "utils/Events.h"
#include "utils/location/LocationController.h"
#include "utils/log/LogUtils.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {
namespace {

const QString logTag = QStringLiteral("WifiStateHelper");

std::unique_ptr<WifiStateHelper>& installedHelper() {
  static std::unique_ptr<WifiStateHelper> helper;
  return helper;
}

// The first of the probe and the deadline to answer; the other finds it decided.
struct OnlineRace {
  std::optional<bool> answer;
  std::exception_ptr error;
  LookupDone done;

  [[nodiscard]] bool decided() const { return answer.has_value() || error != nullptr; }
  void decide(std::optional<bool> value, std::exception_ptr failure = nullptr) {
    // The later of the two changes nothing, even when it brings an error. The outcome is stored
    // before the signal because the waiter reads it as soon as it resumes.
    if (decided()) return;
    answer = value;
    error = failure;
    done.finished = true;
    emit done.ended();
  }
};

// Runs detached, so an exception is carried to isOnline through the race. The shared pointer keeps
// the race alive for a probe that ends after the deadline.
QCoro::Task<> runProbe(WifiStateHelper* helper, std::shared_ptr<OnlineRace> race) {
  try {
    const bool online = co_await helper->getOnlineStatus();
    race->decide(online);
  } catch (...) {
    race->decide(std::nullopt, std::current_exception());
  }
}

}  // namespace

WifiStateHelper::WifiStateHelper(WifiStateHelperDeps deps) : deps(std::move(deps)) {
  // The parameter `deps` is moved from by now and hides the member, hence `this->`.
  if (!this->deps.wifi) return;
  // The layer's notice is the one source of connectivity changes: one change, one event.
  following = QObject::connect(&this->deps.wifi->notice(), &WifiNotice::changed,
                               &this->deps.wifi->notice(), [this] { onStateChange(); });
}

WifiStateHelper::~WifiStateHelper() {
  // The connection's context is the notice, not this helper, so Qt would not drop it here and the
  // lambda would call a dead object.
  QObject::disconnect(following);
  if (messenger) WifiStateCallback::setUp(*messenger, nullptr);
}

WifiStateHelper& WifiStateHelper::getInstance() {
  WifiStateHelper* helper = installed();
  if (!helper) qFatal("WifiStateHelper::getInstance() before install()");
  return *helper;
}

WifiStateHelper* WifiStateHelper::installed() {
  return installedHelper().get();
}

void WifiStateHelper::install(std::unique_ptr<WifiStateHelper> helper) {
  // The previous helper is destroyed here and its destructor clears the handler on its messenger.
  // Call receiveHostMessages on the new helper after this, or a shared messenger loses the new
  // handler.
  installedHelper() = std::move(helper);
}

void WifiStateHelper::receiveHostMessages(BinaryMessenger& hostMessenger) {
  // Only one messenger is served at a time; the former one must let go of this helper first.
  if (messenger) WifiStateCallback::setUp(*messenger, nullptr);
  messenger = &hostMessenger;
  WifiStateCallback::setUp(hostMessenger, this);
}

void WifiStateHelper::onStateChange() {
  // Whatever the change, the event says Wi-Fi: its receivers read the rest themselves.
  if (deps.post) deps.post(std::make_shared<NetStateChangeEvent>(NetState::Wifi));
}

// None means no Wi-Fi layer or no name, while a host error yields the nameFailure text. Quotes
// around a name are stripped: "\"Hall\"" becomes "Hall".
QCoro::Task<std::optional<QString>> WifiStateHelper::wifiName() {
  if (!deps.wifi) co_return std::nullopt;
  std::optional<QString> name;
  try {
    name = co_await deps.wifi->currentWifiName();
  } catch (const HostError& error) {
    LogUtils::e(logTag, QStringLiteral("wifiName"),
                QString::fromLatin1(nameFailure) + QStringLiteral(": ") +
                    QString::fromStdString(error.what()));
    co_return QString::fromLatin1(nameFailure);
  }
  if (name) name->remove(QLatin1Char('"'));
  co_return name;
}

QCoro::Task<> WifiStateHelper::requestLocationIfMissing() {
  LocationController& location = deps.location;
  if (location.isRequesting()) co_return;
  const bool granted = co_await location.getPermission();
  // A request may have begun while the permission was read.
  if (granted || location.isRequesting()) co_return;
  // Not awaited: the caller gets its empty name now, and only a later read can profit from the
  // permission.
  detach(location.requestPermission({}));
}

QCoro::Task<std::optional<QString>> WifiStateHelper::getWifiName() {
  std::optional<QString> name = co_await wifiName();
  // A host error came back as text, so it does not lead to a permission request.
  if (!name) co_await requestLocationIfMissing();
  co_return name;
}

QCoro::Task<ConnectedWifi> WifiStateHelper::getConnectedWifi() {
  // In the order the platform's helper reads them: BSSID, name, address.
  ConnectedWifi connected;
  if (deps.wifi) connected.bssid = co_await deps.wifi->currentBssid();
  connected.wifi = co_await getWifiName();
  if (deps.wifi) connected.wifiIP = co_await deps.wifi->currentIpv4Address();
  co_return connected;
}

// A socket failure counts as offline, any other lookup failure is thrown, and a success needs a
// first address that is not null.
QCoro::Task<bool> WifiStateHelper::getOnlineStatus() {
  const HostLookup found = co_await deps.resolver.lookup(deps.probeHost);
  if (!found) {
    if (found.error().kind == HostLookupFailure::Kind::socket) co_return false;
    throw std::runtime_error(found.error().message.toStdString());
  }
  co_return !found->isEmpty() && !found->first().isNull();
}

QCoro::Task<bool> WifiStateHelper::isOnline() {
  auto race = std::make_shared<OnlineRace>();
  TimerSource& timers = deps.timers;
  const TimerSource::Handle deadline =
      timers.startSingleShot(onlineLimit, [race] { race->decide(false); });
  detach(runProbe(this, race));
  // The probe may have decided inside the detach call; awaiting a signal already emitted would
  // never end.
  if (!race->decided()) co_await qCoro(&race->done, &LookupDone::ended);
  // Needed when the probe won; had the deadline won, the answer is false and a later probe result
  // is ignored.
  timers.cancel(deadline);
  if (race->error) std::rethrow_exception(race->error);
  co_return race->answer.value_or(false);
}

QCoro::Task<> WifiStateHelper::connectSlamWifi(QString ssid, QString password) {
  WifiControl* wifi = deps.wifi;
  if (!wifi) co_return;
  // Awaited into a name first: GCC 12 never frees the frame of a coroutine whose
  // if-condition awaits.
  const bool enabled = co_await wifi->isWifiEnabled();
  if (!enabled) {
    LogUtils::i(logTag, QStringLiteral("connectSlamWifi"),
                QStringLiteral("Wi-Fi is off; switching it on"));
    // The result is dropped: the join is tried even if switching on failed, and its own outcome is
    // what gets logged.
    static_cast<void>(co_await wifi->enableWifi());
  }
  WifiJoinRequest join{.ssid = ssid, .password = std::move(password)};
  const bool joined = co_await wifi->joinWpa(std::move(join));
  // The SSID only: the password never reaches a log.
  LogUtils::i(logTag, QStringLiteral("connectSlamWifi"),
              (joined ? QStringLiteral("joined ") : QStringLiteral("could not join ")) + ssid);
}

}  // namespace veyrun
