#include "app/module/http/WebMode.h"

#include "app/config/RelayCheck.h"
#include "tool/logger/Logger.h"

namespace streamhop {

WebMode::WebMode(Console& console, std::shared_ptr<SecretMask> mask, QString configPath,
                 std::shared_ptr<ScannerLink> link, std::shared_ptr<LocalRelay> relay,
                 std::shared_ptr<StatusFeed> feed)
    : console(console),
      mask(std::move(mask)),
      configPath(std::move(configPath)),
      link(std::move(link)),
      relay(std::move(relay)),
      feed(std::move(feed)) {}

Result<void> WebMode::Start(GlobalContext& context) {
  const Config settings = context.config();
  // Bad settings on disk are named once; web mode serves on so that they can be set anew.
  // A file without relay settings is a first start, not an error.
  if (auto checked = CheckRelay(settings.Relay); !checked && !(settings.Relay == Relay{})) {
    const QString text = configPath + QStringLiteral(": ") + checked.error().message;
    LogError("config error", text);
    console.printError(text);
  }
  (void)feed->Start(settings.System.HttpHost);
  config = std::make_unique<ConfigController>(context, mask, configPath);
  stream = std::make_unique<StreamController>(
      context, link, relay, [feed = feed](const QString& level, int code, const QString& text) {
        feed->SendMessage(level, code, text);
      });
  router = std::make_unique<Router>(*config, *stream);
  const auto listening = router->Start(settings.System.WsHost);
  if (!listening) {
    console.print({listening.error().message});
    console.printError(listening.error().message);
    return tl::unexpected(listening.error());
  }
  listeningPort = *listening;
  return {};
}

}  // namespace streamhop
