#include "VeyrunComposition.h"
#include "app/AppFolders.h"
#include "app/AppLifetime.h"
#include "app/Global.h"
#include "app/MainCommon.h"
#include "app/PreferencesLock.h"
#include "app/VeyrunApplication.h"
#include "common/database/StorageStartup.h"
#include "generated/l10n/MessageSeam.h"
#include "kavo/generated/AppLocalizationsDelegate.h"
#include "kavo/ui/file/ProjectExportHelper.h"
#include "slam/firmware/FirmwareStartup.h"
#include "slam/helper/LiveBufferAllocator.h"
#include "slam/models/SlamModelTable.h"
#include "slam/src/gcp/GroundControlPointHelper.h"
#include "ui/debug/log/LogExportHelper.h"
#include "utils/log/LogFileHelper.h"

namespace {

// The RTK module's texts beside the app's; stateless, so it serves the whole process.
const kavo::l10n::AppLocalizationsDelegate moduleDelegate;

// The steps of the start-up sequence, in the order it runs them.
veyrun::StartupHooks startupSteps() {
  veyrun::StartupHooks steps = veyrun::StorageStartup::steps();
  steps.removeLeftovers = [] {
    veyrun::removeStalePreferencesLock();
    const veyrun::AppFolders& folders = veyrun::AppFolders::current();
    veyrun::LogFileHelper::removeLeftovers(folders.temporary);
    veyrun::LogFileHelper::removeLeftovers(veyrun::LogExportHelper::exportFolder());
    kavo::ProjectExportHelper::removeLeftovers(kavo::ProjectExportSettings::fromAppFolders());
  };
  steps.loadSlamWifi = [] {
    // A damaged entry is logged and the built-in lists stay.
    (void)veyrun::slamWifiConfig().updateFromLocal(veyrun::Global::instance().prefs());
  };
  steps.initGcpDb = &veyrun::GroundControlPointHelper::initGcpDb;
  steps.initFirmwareStore = &veyrun::FirmwareStartup::initStore;
  return steps;
}

}  // namespace

int main(int argc, char* argv[]) {
  veyrun::keepFreedHeapTop();
  veyrun::l10n::installMessageSeam({kavo::l10n::moduleLoad()}, {&moduleDelegate});
  veyrun::F::setAppFlavor(veyrun::Flavor::VEYRUN);
  veyrun::VeyrunApplication app(argc, argv);
  veyrun::AppStartup::prepareProcess();
  // Everything below lives until the event loop has ended and goes in reverse, while the
  // application object still lives.
  veyrun::AppLifetime run(startupSteps());
  auto& composition = run.compose<veyrun::VeyrunComposition>();
  run.openShell(composition.shellHooks());
  // The device layer starts once the stores are open.
  run.start([&composition] { composition.startDevices(); });
  return app.exec();
}
