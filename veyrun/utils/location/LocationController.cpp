/*
 * Answers location questions through the platform layer and stores the last position in the
 * preferences as JSON. A permission request first checks the permission, then the service, and
 * ends in callbacks, with the service dialog shown when the service is off. tryGetLocation checks
 * the service, fetches a position and saves it for getLocalLastPosition to read back. The
 * coroutines use members after their waits, so the controller must outlive the tasks it has
 * started.
 */
#include "utils/location/LocationController.h"

#include <QJsonDocument>
#include <QLoggingCategory>

#include "app/Messages.h"
#include "utils/AppInstance.h"
#include "utils/EventBusUtils.h"
#include "utils/Events.h"
#include "utils/log/LogUtils.h"
#include "widgets/dialog/OvDialog.h"

namespace veyrun {
namespace {
Q_LOGGING_CATEGORY(locationStatusLog, "veyrun.utils.location.status")
const QString tag = QStringLiteral("LocationHelper");
// Shared by saving and reading; a changed key leaves positions stored earlier out of reach.
const QString keyLocationData = QStringLiteral("locationData");
}  // namespace

LocationController::LocationController(LocationPlatform& platform, Preferences& prefs,
                                       ServiceDialog serviceDialog)
    : platform(platform),
      prefs(prefs),
      serviceDialog(std::move(serviceDialog)),
      serviceStatus(platform.watchServiceStatus([](LocationServiceStatus status) {
        // The callback captures nothing of the controller, so it does not depend on members that
        // are still being constructed.
        qCInfo(locationStatusLog).noquote()
            << "LocationStatus"
            << (status == LocationServiceStatus::enabled ? "enabled" : "disabled");
      })) {}

LocationController& LocationController::instance() {
  return AppInstance<LocationController>::get();
}

// The returned function keeps references only, so the dialogs and the platform must outlive every
// copy of it. Texts are looked up at each call, not when the function is made.
LocationController::ServiceDialog LocationController::queuedOn(OvDialog& dialogs,
                                                               LocationPlatform& platform) {
  return [&dialogs, &platform] {
    const QVariantList device{QStringLiteral("SLAM")};
    const QString bullet = QStringLiteral("•  ");
    BaseDialogOptions options;
    options.title = Messages::text(QStringLiteral("homePagePermissionLocationService"),
                                   QStringLiteral("Location Service"));
    options.content =
        Messages::text(QStringLiteral("homePagePermissionLocationServiceNote"),
                       QStringLiteral("Location Service is required to connect to Wi-Fi and "
                                      "manage the SLAM device."),
                       device) +
        QStringLiteral("\n\n") + bullet +
        Messages::text(QStringLiteral("homePagePermissionLocationNoteConnectWifi"),
                       QStringLiteral("Read the Wi-Fi ssid to determine whether a SLAM is "
                                      "connected."),
                       device) +
        QStringLiteral("\n") + bullet +
        Messages::text(QStringLiteral("homePagePermissionLocationNoteConnectDevice"),
                       QStringLiteral("Get the status of and work with the current SLAM you "
                                      "have."),
                       device);
    options.cancelText = Messages::text(QStringLiteral("ignore"), QStringLiteral("Ignore"));
    options.confirmText =
        Messages::text(QStringLiteral("goToSettingsNext"), QStringLiteral("Continue"));
    options.onCancel = [](BaseDialog& dialog) { dialog.close(); };
    // Captures the platform alone, as the dialog may be answered long after the enclosing call has
    // returned.
    options.onConfirm = [&platform](BaseDialog& dialog) {
      dialog.close();
      platform.openAppSettings();
    };
    (void)dialogs.showBaseDialog(DialogType::locationPermission, std::move(options));
  };
}

// Only granted counts: denied, deniedForever and unknown all give false.
QCoro::Task<bool> LocationController::getPermission() {
  co_return co_await platform.permission() == LocationPermission::granted;
}

QCoro::Task<bool> LocationController::getServiceEnabled() {
  co_return co_await platform.serviceEnabled();
}

QCoro::Task<bool> LocationController::getUsable() {
  const bool permitted = co_await getPermission();
  const bool enabled = co_await getServiceEnabled();  // asked whatever the permission says
  co_return permitted&& enabled;
}

// Runs one of the two callbacks, if it is set, before the task finishes with the matching result.
// The callbacks are taken by value so that they live in the coroutine frame across the wait.
QCoro::Task<bool> LocationController::requestService(Callback onEnabled, Callback onFail) {
  // Awaited into a name: GCC 12 does not free a coroutine frame whose if-condition awaits.
  const bool enabled = co_await getServiceEnabled();
  if (enabled) {
    if (onEnabled) onEnabled();
    co_return true;
  }
  if (onFail) onFail();
  co_return false;
}

QCoro::Task<> LocationController::handleRequestService(Callback onSuccess, Callback onFail) {
  // The lambdas borrow onSuccess and onFail from this frame, which stays alive because the call is
  // awaited right here.
  const bool enabled = co_await requestService(
      [&] {
        // Posted before onSuccess runs. Wifi is a fixed value; no network state is read here.
        EventBusUtils::postEvent(std::make_shared<NetStateChangeEvent>(NetState::Wifi));
        if (onSuccess) onSuccess();
        LogUtils::i(tag, QStringLiteral("handleRequestService"), QStringLiteral("已获取定位服务"));
      },
      [&] {
        LogUtils::i(tag, QStringLiteral("handleRequestService"),
                    QStringLiteral("未获取定位服务，提示请求权限原因"));
        if (onFail) onFail();
      });
  // Comes after onFail, so a permission request is already settled when the dialog is queued.
  if (!enabled) showServiceInfo();
}

QCoro::Task<> LocationController::requestPermission(Callback onGranted) {
  // A refused request ends without running its onGranted. Only permissionSettled() clears the
  // flag, so each way out below has to reach it, or later requests would all return here.
  if (requesting) co_return;
  // Set before the first wait, so a second request during the permission question
  // returns at once too.
  requesting = true;
  const bool granted = co_await getPermission();
  if (granted) {
    co_await handleRequestService(
        [&] {
          // Reached only with the permission granted and the service on; it runs while the request
          // still counts as open.
          if (onGranted) onGranted();
          permissionSettled();
        },
        [&] { permissionSettled(); });
    co_return;
  }
  // No runtime permission request exists here: the question is settled as denied.
  permissionSettled();
}

// The flag is cleared last, so a listener that calls requestPermission() from within the callback
// returns at once instead of starting a nested request.
void LocationController::permissionSettled() {
  if (onPermissionChanged) onPermissionChanged();
  requesting = false;
}

void LocationController::showServiceInfo() {
  if (serviceDialog) serviceDialog();
}

// Passes on the platform's own task without a coroutine of its own; an empty timeLimit leaves the
// choice of limit to the platform.
QCoro::Task<Result<LocationPosition, LocationError>> LocationController::getCurrentPosition(
    std::optional<std::chrono::milliseconds> timeLimit) {
  return platform.currentPosition(timeLimit);
}

QCoro::Task<> LocationController::tryGetLocation(
    std::optional<std::chrono::milliseconds> timeLimit) {
  const bool enabled = co_await getServiceEnabled();
  if (!enabled) co_return;
  LogUtils::i(tag, QStringLiteral("getLocation"), QStringLiteral("正在获取位置信息"));
  const auto position = co_await getCurrentPosition(timeLimit);
  // A failure is only logged, and the position stored before stays in place.
  if (!position) {
    LogUtils::e(tag, QStringLiteral("getLocation"),
                QStringLiteral("获取位置信息异常！") + position.error().detail);
    co_return;
  }
  saveLocalLastPosition(*position);
}

void LocationController::saveLocalLastPosition(const LocationPosition& position) {
  const QString json =
      QString::fromUtf8(QJsonDocument(position.toJson()).toJson(QJsonDocument::Compact));
  prefs.setText(keyLocationData, json);
  LogUtils::i(tag, QStringLiteral("saveLocationData"), json);
}

// Gives nothing when no text is stored or when it is not a JSON object; malformed text yields a
// null document, which the isObject() test catches. The fields themselves are left to fromJson.
std::optional<LocationPosition> LocationController::getLocalLastPosition() const {
  const auto text = prefs.text(keyLocationData);
  if (!text) return std::nullopt;
  const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
  if (!doc.isObject()) return std::nullopt;
  return LocationPosition::fromJson(doc.object());
}

}  // namespace veyrun
