#include "app/Global.h"
#include "app/MainCommon.h"
#include "common/database/StorageStartup.h"
#include "generated/l10n/MessageSeam.h"
#include "kavo/generated/AppLocalizationsDelegate.h"
#include "slam/helper/HttpServerManager.h"
#include "slam/models/SlamModelTable.h"
#include "slam/service/SlamDeviceManager.h"

int main(int argc, char* argv[]) {
  static const kavo::l10n::AppLocalizationsDelegate moduleDelegate;
  veyrun::l10n::installMessageSeam({kavo::l10n::moduleLoad()}, {&moduleDelegate});
  veyrun::StartupHooks hooks;
  veyrun::StorageStartup::compose(hooks);
  hooks.loadSlamWifi = [] {
    // A damaged entry is logged and the built-in lists stay.
    (void)veyrun::slamWifiConfig().updateFromLocal(veyrun::Global::instance().prefs());
  };
  hooks.startDeviceManager = [] {
    // The device manager opens the live-data ports through the app's servers.
    veyrun::SlamDeviceManager::instance(&veyrun::HttpServerManager::getInstance()).init();
  };
  return veyrun::runApp(argc, argv, veyrun::Flavor::VEYRUN, std::move(hooks));
}
