/*
 * Builds the service objects for each run mode; web mode starts from command mode's set and adds a
 * status feed and the web servers, which share the same link and relay.
 */
#include "app/ModeServices.h"

#include "app/global/GlobalContext.h"
#include "app/module/http/WebMode.h"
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
  // The callback looks up the machine GUID when it is called, not here. It refers to console,
  // which must therefore outlive the link.
  services.link = std::make_shared<ScannerStreamLink>(context, console, [&console] {
    return MachineIdentity::forThisMachine(console).GetMachineGuid();
  });
  services.relay = std::make_shared<LocalRelayRunner>(context, console);
  return services;
}

ModeServices makeWebModeServices(GlobalContext& context, Console& console,
                                 std::shared_ptr<SecretMask> mask, const QString& configPath) {
  ModeServices services = makeModeServices(context, console, mask);
  auto feed = std::make_shared<StatusFeed>(console, mask);
  // The reporter keeps its own share of the feed, so moving feed into WebMode below leaves both
  // using one object.
  services.reporter = [feed](const QString& level, int code, const QString& text) {
    feed->SendMessage(level, code, text);
  };
  services.web = std::make_shared<WebMode>(console, mask, configPath, services.link, services.relay,
                                           std::move(feed));
  return services;
}

}  // namespace streamhop
