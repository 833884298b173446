#include "app/ModeServices.h"

#include "app/global/GlobalContext.h"
#include "app/module/input/ScannerStreamLink.h"
#include "app/module/relay/LocalRelayRunner.h"
#include "app/module/server/GstHandles.h"
#include "tool/logger/Console.h"
#include "tool/system/MachineIdentity.h"

namespace streamhop {

ModeServices makeModeServices(GlobalContext& context, Console& console,
                              std::shared_ptr<const SecretMask> mask) {
  ensureGstreamer(mask);
  ModeServices services;
  services.link = std::make_shared<ScannerStreamLink>(context, console, [&console] {
    return MachineIdentity::forThisMachine(console).GetMachineGuid();
  });
  services.relay = std::make_shared<LocalRelayRunner>(context, console);
  return services;
}

}  // namespace streamhop
