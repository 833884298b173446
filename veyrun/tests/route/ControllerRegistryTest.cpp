/*
 * Checks a registry that makes controllers by name on first use and owns them from then on. A
 * factory is registered first, findOrCreate runs it once, and later lookups return the same
 * object. Removing a name or clearing the registry destroys the instances and forgets the
 * factories, with clear going from the newest to the oldest.
 */
#include "route/ControllerRegistry.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

TEST(ControllerRegistryTest, firstUserCreatesAndLaterOnesShareTheInstance) {
  ControllerRegistry registry;
  int made = 0;
  registry.registerFactory("DesktopController", [&made] {
    ++made;
    return std::make_unique<QObject>();
  });
  EXPECT_TRUE(registry.isRegistered("DesktopController"));
  // A plain find never runs the factory, so there is nothing to return before the first
  // findOrCreate.
  EXPECT_EQ(registry.find("DesktopController"), nullptr);
  QObject* first = registry.findOrCreate("DesktopController");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(registry.findOrCreate("DesktopController"), first);
  EXPECT_EQ(registry.find("DesktopController"), first);
  EXPECT_EQ(made, 1);
}

// An unknown name, a factory that returns null and an empty function all give null.
TEST(ControllerRegistryTest, unknownNameOrEmptyFactoryMakesNothing) {
  ControllerRegistry registry;
  EXPECT_EQ(registry.findOrCreate("Missing"), nullptr);
  registry.registerFactory("Empty", [] { return std::unique_ptr<QObject>(); });
  EXPECT_EQ(registry.findOrCreate("Empty"), nullptr);
  registry.registerFactory("NoFactory", {});
  EXPECT_EQ(registry.findOrCreate("NoFactory"), nullptr);
}

TEST(ControllerRegistryTest, removeAndClearDestroyInstances) {
  ControllerRegistry registry;
  const auto factory = [] { return std::make_unique<QObject>(); };
  registry.registerFactory("A", factory);
  registry.registerFactory("B", factory);
  // A QPointer turns null when its object is destroyed, which makes the deletion visible without
  // touching freed memory.
  QPointer<QObject> a = registry.findOrCreate("A");
  QPointer<QObject> b = registry.findOrCreate("B");
  registry.remove("A");
  EXPECT_TRUE(a.isNull());
  EXPECT_FALSE(registry.isRegistered("A"));
  EXPECT_FALSE(b.isNull());
  registry.clear();
  EXPECT_TRUE(b.isNull());
  EXPECT_FALSE(registry.isRegistered("B"));
}

TEST(ControllerRegistryTest, clearDestroysTheNewestFirst) {
  // Names against their making order, so map order cannot pass for making order.
  ControllerRegistry registry;
  // The destroyed handlers write to this list, and it goes out of scope before the registry, so
  // the registry must be cleared while the test still runs.
  QStringList gone;
  const auto make = [&](const QString& name) {
    registry.registerFactory(name, [name, &gone] {
      auto controller = std::make_unique<QObject>();
      QObject::connect(controller.get(), &QObject::destroyed, [name, &gone] { gone.append(name); });
      return controller;
    });
    (void)registry.findOrCreate(name);
  };
  for (const char* name : {"Zeta", "Alpha", "Mu"}) make(name);
  // Made again, it is the newest.
  registry.remove("Alpha");
  make("Alpha");
  // Removing "Alpha" already added an entry, so the list is emptied to record only what clear
  // destroys. The making order is now Zeta, Mu, Alpha, and the expected list is its reverse.
  gone.clear();
  registry.clear();
  EXPECT_EQ(gone, (QStringList{"Alpha", "Mu", "Zeta"}));
}

}  // namespace
}  // namespace veyrun
