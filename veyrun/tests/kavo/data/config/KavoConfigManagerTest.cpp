// The module's configurations on a real preference file: fresh defaults, stored values that
// survive a reload, change notices only for real changes, one object per type.
#include "kavo/data/config/KavoConfigManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QSettings>

#include "kavo/data/config/ModuleStartConfig.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace kavo::test {
namespace {

// Stands in for a type the manager does not support. The error text checked below holds its full
// name with the namespaces, so renaming or moving it changes that expected text.
struct NotAConfiguration {};

class KavoConfigManagerTest : public ::testing::Test {
 protected:
  // Waits for the asynchronous load, then dereferences twice: once for the loaded result, once for
  // the pointer in it. The manager hands out one object per type, so repeated calls within a test
  // reach the same configuration.
  template <class T>
  T& config() {
    auto loaded = veyrun::test::await(manager.getConfig<T>());
    EXPECT_TRUE(loaded.has_value());
    return **loaded;
  }
  // What the file on disk holds for the key, after the store wrote it out.
  std::optional<QString> onDisk(const QString& key) {
    EXPECT_TRUE(preferences.sync());
    // Reads the raw key and text through a QSettings of its own, so the stored form is compared
    // and not what a configuration makes of it. An absent key gives nullopt, which keeps it apart
    // from a stored empty text.
    const QSettings file(path, QSettings::IniFormat);
    const QVariant value = file.value(key);
    return value.isValid() ? std::optional(value.toString()) : std::nullopt;
  }

  // The order of these members matters: the path comes from the folders, the store opens the path
  // and the manager uses the store. Destruction runs the other way, so the manager goes first and
  // the folders last.
  veyrun::test::TempFolders folders;
  QString path = folders.path("prefs.ini");
  veyrun::Preferences preferences{path};
  KavoConfigManager manager{preferences};
};

TEST_F(KavoConfigManagerTest, aFreshInstallationHasTheDefaults) {
  EXPECT_TRUE(config<TtsConfig>().isOn());
  EXPECT_TRUE(config<ConnectionConfig>().isFirstConnect());
  EXPECT_FALSE(config<StatusFloatingWindowConfig>().isShow());
  EXPECT_TRUE(config<StatusFloatingWindowConfig>().isExpand());
  EXPECT_EQ(config<DeviceInfoConfig>().deviceHeight(), 0.0);
  EXPECT_EQ(config<StaticBaseConfig>().lastPointId(), "");
}

TEST_F(KavoConfigManagerTest, storedValuesUseTheirTextFormsAndReadBackInANewRun) {
  config<ConnectionConfig>().setFirstConnect(false);
  config<StatusFloatingWindowConfig>().setShow(true);
  config<StatusFloatingWindowConfig>().setExpand(false);
  // Picked for its exponent form: the stored text is "1.5e-7", while printf-style formatting would
  // pad the exponent to "1.5e-07".
  config<DeviceInfoConfig>().setDeviceHeight(1.5e-7);
  config<StaticBaseConfig>().setLastPointId("P-17");
  EXPECT_EQ(onDisk("config_first_connect_device"), "false");
  EXPECT_EQ(onDisk("config_show_status_window"), "true");
  EXPECT_EQ(onDisk("config_status_window_expand"), "false");
  EXPECT_EQ(onDisk("config_device_info.device_height"), "1.5e-7");
  EXPECT_EQ(onDisk("config_static_base.last_point_id"), "P-17");

  // A second store and manager on the same file act as the next run. onDisk has synced the first
  // store by now, so the values are in the file. get answers directly, without the wait that
  // getConfig needs.
  veyrun::Preferences again(path);
  KavoConfigManager nextRun(again);
  EXPECT_FALSE((*nextRun.get<ConnectionConfig>())->isFirstConnect());
  EXPECT_TRUE((*nextRun.get<StatusFloatingWindowConfig>())->isShow());
  EXPECT_FALSE((*nextRun.get<StatusFloatingWindowConfig>())->isExpand());
  EXPECT_EQ((*nextRun.get<DeviceInfoConfig>())->deviceHeight(), 1.5e-7);
  EXPECT_EQ((*nextRun.get<StaticBaseConfig>())->lastPointId(), "P-17");
}

// Reading is strict: a capital letter, a digit for a flag, a decimal comma or a trailing unit each
// make the text unusable, and the getter answers with its default instead of an error.
TEST_F(KavoConfigManagerTest, textsOfAnotherFormReadAsTheDefault) {
  const struct {
    const char* key;
    const char* text;
  } cases[] = {{"config_tts_enabled", "False"},
               {"config_show_status_window", "1"},
               {"config_device_info.device_height", "1,5"},
               {"config_device_info.device_height", "1.5m"}};
  // The rows pile up in one store, so the getters of all three types are checked after each one.
  // The last row replaces the height text of the row before it.
  for (const auto& row : cases) {
    preferences.setText(row.key, row.text);
    EXPECT_TRUE(config<TtsConfig>().isOn()) << row.key << "=" << row.text;
    EXPECT_FALSE(config<StatusFloatingWindowConfig>().isShow()) << row.key << "=" << row.text;
    EXPECT_EQ(config<DeviceInfoConfig>().deviceHeight(), 0.0) << row.key << "=" << row.text;
  }
  // The exact lower-case text does count. The object was loaded in the loop above, so this also
  // shows that a loaded configuration follows a text set later.
  preferences.setText("config_tts_enabled", "false");
  EXPECT_FALSE(config<TtsConfig>().isOn());
}

TEST_F(KavoConfigManagerTest, settingTheCurrentValueWritesAndAnnouncesNothing) {
  auto& window = config<StatusFloatingWindowConfig>();
  QList<StatusFloatingWindowConfig*> notices;
  auto listening =
      window.changed([&](StatusFloatingWindowConfig& changed) { notices.append(&changed); });
  // Both values equal the defaults of a store without these keys. The comparison is with the
  // effective value, so no key is created, which the nullopt below confirms.
  window.setShow(false);
  window.setExpand(true);
  // Gives a notice that waits in the event queue the chance to arrive; without this the empty list
  // would prove little.
  QCoreApplication::processEvents();
  EXPECT_TRUE(notices.isEmpty());
  EXPECT_EQ(onDisk("config_show_status_window"), std::nullopt);

  window.setShow(true);
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return !notices.isEmpty(); }));
  // Compares addresses: the listener receives the very object it was registered on, not a copy.
  EXPECT_EQ(notices, QList<StatusFloatingWindowConfig*>{&window});
  EXPECT_TRUE(window.isShow());
}

TEST_F(KavoConfigManagerTest, firstConnectOnlyEverTurnsFalseOnce) {
  auto& connection = config<ConnectionConfig>();
  int notices = 0;
  auto listening = connection.changed([&](ConnectionConfig&) { ++notices; });
  // Of these three calls just the middle one changes something: true is the default, and the last
  // false repeats the stored value. Hence one notice.
  connection.setFirstConnect(true);
  connection.setFirstConnect(false);
  connection.setFirstConnect(false);
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return notices > 0; }));
  // The wait above ends at the first notice. Running the event loop once more lets a surplus one
  // arrive before the exact count is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(notices, 1);
  EXPECT_FALSE(connection.isFirstConnect());
}

TEST_F(KavoConfigManagerTest, aHeightThatIsNotANumberAlwaysCountsAsAChange) {
  auto& device = config<DeviceInfoConfig>();
  int notices = 0;
  auto listening = device.changed([&](DeviceInfoConfig&) { ++notices; });
  // Traced: 0.0 equals the default and gives no notice, each NaN gives one because NaN differs
  // even from itself, the first 2.25 gives the third, and the repeated 2.25 gives none.
  device.setDeviceHeight(0.0);
  device.setDeviceHeight(std::numeric_limits<double>::quiet_NaN());
  device.setDeviceHeight(std::numeric_limits<double>::quiet_NaN());
  device.setDeviceHeight(2.25);
  device.setDeviceHeight(2.25);
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return notices >= 3; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(notices, 3);
  EXPECT_EQ(device.deviceHeight(), 2.25);
  device.setDeviceHeight(std::numeric_limits<double>::quiet_NaN());
  // "NaN" is a text the height accepts, unlike "1.5m" above, which reads as 0.0.
  EXPECT_EQ(onDisk("config_device_info.device_height"), "NaN");
  EXPECT_TRUE(std::isnan(device.deviceHeight()));
}

TEST_F(KavoConfigManagerTest, oneObjectPerTypeAndConcurrentFirstRequestsShareIt) {
  // Both requests are made before either is awaited, so the second may meet a load that is still
  // under way. They are awaited in reverse order, so the second must finish without its caller
  // having awaited the first.
  auto first = manager.getConfig<StaticBaseConfig>();
  auto second = manager.getConfig<StaticBaseConfig>();
  auto a = veyrun::test::await(std::move(second));
  auto b = veyrun::test::await(std::move(first));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(*manager.get<StaticBaseConfig>(), *a);
}

TEST_F(KavoConfigManagerTest, anUnsupportedTypeFailsAndIsNotKept) {
  // The second round shows that a failed request leaves nothing behind that a later request could
  // take for a loaded configuration.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto loaded = veyrun::test::await(manager.getConfig<NotAConfiguration>());
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error().code, ConfigError::unsupported);
    EXPECT_EQ(loaded.error().detail,
              "Unsupported configuration: kavo::test::(anonymous namespace)::NotAConfiguration");
  }
}

TEST_F(KavoConfigManagerTest, theModuleStartReadsAndWritesTheSameConfigurations) {
  ModuleStartConfig start(manager);
  int windowNotices = 0;
  auto listening = start.listenStatusWindow([&] { ++windowNotices; });
  EXPECT_FALSE(start.isShow());
  EXPECT_TRUE(start.isFirstConnect());
  start.clearFirstConnect();
  start.setShow(true);
  start.setExpand(false);
  EXPECT_FALSE(config<ConnectionConfig>().isFirstConnect());
  EXPECT_TRUE(config<StatusFloatingWindowConfig>().isShow());
  EXPECT_FALSE(config<StatusFloatingWindowConfig>().isExpand());
  // setShow and setExpand each change the window configuration once, which makes two notices.
  // clearFirstConnect changes another configuration and does not count here.
  ASSERT_TRUE(veyrun::test::waitUntil([&] { return windowNotices == 2; }));
}

}  // namespace
}  // namespace kavo::test
