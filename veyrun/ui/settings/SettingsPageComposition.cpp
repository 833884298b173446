/*
 * Connects the settings pages to the app's shared services by handing composeSettingsPages two
 * functions, one for the general settings and one for the Wi-Fi forms. Both run when a page or
 * form is made, not during start-up. The first always yields a set of services, while the second
 * yields none until a connection controller is installed.
 */
#include "ui/settings/SettingsPageComposition.h"

#include <functional>

#include <QDateTime>
#include <QQmlContext>

#include "app/Global.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "route/ControllerRegistry.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "slam/firmware/SlamFirmwareRepo.h"
#include "slam/src/rtk/RtkManager.h"
#include "ui/settings/SettingsPage.h"
#include "ui/settings/rtk/SlamRtkDataComposition.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {

void composeSettingsShell(Navigator& navigator, QQmlContext& context, TimerSource& timers,
                          RtkManager& rtk, std::function<CloudEnginManager&()> viewer) {
  composeRtkDataPages(navigator, context, rtk);
  composeSettingsPages(
      context,
      [&timers, &navigator, viewer = std::move(viewer)]() -> std::optional<RegularSettingsDeps> {
        return RegularSettingsDeps{
            .controllers = ControllerRegistry::instance(),
            .dialogs = OvDialog::instance(),
            .toasts = ToastService::instance(),
            .timers = timers,
            .navigator = navigator,
            .store = SlamDeviceStore::instance(),
            .isPellarWifi =
                [] {
                  const auto* connection = ConnectionController::installedController();
                  return connection && connection->isPellar();
                },
            .firmware = []() -> const FirmwareTools* { return SlamFirmwareRepo::installed(); },
            .viewer = [viewer] { return &viewer(); },
            .preferences = Global::instance().prefs(),
            .nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); },
        };
      },
      []() -> std::optional<WifiFormServices> {
        ConnectionController* connection = ConnectionController::installedController();
        if (!connection) return std::nullopt;
        // The locale may be unset; the language code is then empty, and the country picker goes
        // without a language.
        const auto& locale = Global::instance().locale();
        return WifiFormServices{
            .connection = *connection,
            .dialogs = OvDialog::instance(),
            .toasts = ToastService::instance(),
            .languageCode = locale ? locale->languageCode : QString(),
        };
      });
}

}  // namespace veyrun
