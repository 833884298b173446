/*
 * Tests the path from a host's C handle to a plug-in's answers and on to teardown. A
 * HostPluginRegistrar is built on a ChannelRegistry, the manager turns its handle into a
 * PluginRegistrar, and calls then reach the plug-in's handler through the registry. Destroying the
 * host registrar must remove the handlers first and the plug-ins after. Unusable handles and
 * throwing handlers are covered too.
 */
#include "channel/PluginRegistrar.h"

#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "channel/ChannelTestCalls.h"
#include "channel/HostPluginRegistrar.h"
#include "channel/MethodChannel.h"
#include "channel/PluginRegistrarManager.h"

namespace veyrun {
namespace {

// A plug-in object that reports its own destruction.
class TracedPlugin : public Plugin {
 public:
  explicit TracedPlugin(std::function<void()> onDestroyed) : onDestroyed(std::move(onDestroyed)) {}
  ~TracedPlugin() override { onDestroyed(); }
  [[nodiscard]] std::string answer() const { return "alive"; }

 private:
  std::function<void()> onDestroyed;
};

// Registers like a plug-in library does: through the C handle only.
void registerTraced(VeyrunPluginRegistrar* handle, const std::string& channel,
                    std::function<void()> onDestroyed) {
  PluginRegistrar* registrar = PluginRegistrarManager::instance().registrarFor(handle);
  // A fatal assertion leaves just this helper; the calling test runs on.
  ASSERT_NE(registrar, nullptr);
  auto plugin = std::make_unique<TracedPlugin>(std::move(onDestroyed));
  // Taken before the move below empties plugin. The handler keeps this bare pointer, so it must
  // not outlive the plug-in that the registrar comes to own.
  const TracedPlugin* instance = plugin.get();
  // The channel object is a temporary; the handler stays registered after it is gone.
  MethodChannel(registrar->messenger(), channel)
      .setMethodCallHandler([instance](const MethodCall&, std::unique_ptr<MethodResult> result) {
        result->success(instance->answer());
      });
  registrar->addPlugin(std::move(plugin));
}

TEST(PluginRegistrarTest, handlersAreGoneBeforeThePluginIsDestroyed) {
  ChannelRegistry registry;
  bool destroyed = false;
  // Starts as true, so the check at the end passes only if the destructor ran and saw no handler.
  bool handlerLeftAtDestruction = true;
  auto host = std::make_unique<HostPluginRegistrar>(registry);
  registerTraced(host->handle(), "traced", [&] {
    destroyed = true;
    handlerLeftAtDestruction = registry.hasHandler("traced");
  });
  EXPECT_EQ(test::callMethod(registry, "traced", "any"), MethodReply(MethodSuccess{"alive"}));

  host.reset();

  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(handlerLeftAtDestruction);
  EXPECT_EQ(test::callMethod(registry, "traced", "any"), MethodReply(MethodNotImplemented{}));
}

TEST(PluginRegistrarTest, eachHostRegistrarHasItsOwnPlugins) {
  ChannelRegistry registry;
  int destroyed = 0;
  auto first = std::make_unique<HostPluginRegistrar>(registry);
  // Declared after the counter, because its plug-in still increments it when the test ends.
  const auto second = std::make_unique<HostPluginRegistrar>(registry);
  registerTraced(first->handle(), "one", [&] { ++destroyed; });
  registerTraced(second->handle(), "two", [&] { ++destroyed; });
  EXPECT_NE(PluginRegistrarManager::instance().registrarFor(first->handle()),
            PluginRegistrarManager::instance().registrarFor(second->handle()));

  first.reset();

  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(registry.hasHandler("one"));
  EXPECT_EQ(test::callMethod(registry, "two", "any"), MethodReply(MethodSuccess{"alive"}));
}

TEST(PluginRegistrarTest, unusableHandlesGetNoRegistrar) {
  EXPECT_EQ(PluginRegistrarManager::instance().registrarFor(nullptr), nullptr);
  VeyrunPluginRegistrar noApi{nullptr, nullptr};
  EXPECT_EQ(PluginRegistrarManager::instance().registrarFor(&noApi), nullptr);
  ChannelRegistry registry;
  HostPluginRegistrar host(registry);
  // A copy of the real table, so raising the version leaves the host's own untouched. The host
  // pointer below is genuine, which leaves the version as the reason for the refusal.
  VeyrunHostApi future = *host.handle()->api;
  future.version = VEYRUN_PLUGIN_API_VERSION + 1;
  VeyrunPluginRegistrar newer{&future, host.handle()->host};
  EXPECT_EQ(PluginRegistrarManager::instance().registrarFor(&newer), nullptr);
}

TEST(PluginRegistrarTest, aThrowingMethodHandlerAnswersCodeError) {
  ChannelRegistry registry;
  HostPluginRegistrar host(registry);
  PluginRegistrar* registrar = PluginRegistrarManager::instance().registrarFor(host.handle());
  ASSERT_NE(registrar, nullptr);
  // The handler throws without answering, so the reply has to come from the code that called it.
  MethodChannel(registrar->messenger(), "fails")
      .setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult>) {
        throw std::runtime_error("no disk");
      });
  EXPECT_EQ(test::callMethod(registry, "fails", "write"),
            MethodReply(HostError("error", "no disk")));
}

}  // namespace
}  // namespace veyrun
