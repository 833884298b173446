/*
 * Checks how a position is obtained, stored and reported, and what happens with the location
 * service off. A test gives QtLocationPlatform a factory for the Qt position source;
 * LocationController works through that platform, keeps its last position in Preferences and runs
 * a callback when the service is missing. Replayed NMEA text, null sources and a switchable source
 * take the place of a receiver. Calls that are coroutines are run to their end with test::await
 * before their results are read.
 */
#include "utils/location/LocationController.h"

#include <QBuffer>
#include <QNmeaPositionInfoSource>
#include <QPointer>

#include <gtest/gtest.h>

#include "support/LogLines.h"
#include "support/ManualTimerSource.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "widgets/dialog/FakeDialogLayer.h"
#include "widgets/dialog/OvDialog.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

// Frames the body as an NMEA sentence. The checksum is the XOR of the bytes between the dollar
// sign and the asterisk, written as two upper-case hex digits, so a sum of 10 is padded from "a"
// to "0A".
QByteArray sentence(const QByteArray& body) {
  quint8 sum = 0;
  for (const char c : body) sum ^= static_cast<quint8>(c);
  return '$' + body + '*' + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// A short NMEA recording near Shenzhen, replayed by Qt's own NMEA source.
QByteArray recording() {
  // Each of the two seconds needs both sentences: GGA carries the altitude but no date, and RMC
  // supplies the date.
  return sentence("GPGGA,020000.00,2232.1234,N,11356.5678,E,1,08,0.9,35.0,M,0.0,M,,") +
         sentence("GPRMC,020000.00,A,2232.1234,N,11356.5678,E,0.0,0.0,151226,,,A") +
         sentence("GPGGA,020001.00,2232.1235,N,11356.5679,E,1,08,0.9,35.0,M,0.0,M,,") +
         sentence("GPRMC,020001.00,A,2232.1235,N,11356.5679,E,0.0,0.0,151226,,,A");
}

class LocationControllerTest : public ::testing::Test {
 protected:
  // Returns a factory with its own copy of the text, so each source it makes replays from the
  // beginning.
  QtLocationPlatform::SourceFactory replaying(QByteArray nmea) {
    return [nmea] {
      auto source =
          std::make_unique<QNmeaPositionInfoSource>(QNmeaPositionInfoSource::SimulationMode);
      // Parented to the source, which deletes the buffer together with itself; setDevice does not
      // take ownership.
      auto* device = new QBuffer(source.get());
      device->setData(nmea);
      device->open(QIODevice::ReadOnly);
      source->setDevice(device);
      return std::unique_ptr<QGeoPositionInfoSource>(std::move(source));
    };
  }
  // A factory that yields a null source, which is how these tests present a service that is off.
  static QtLocationPlatform::SourceFactory serviceOff() {
    return [] { return std::unique_ptr<QGeoPositionInfoSource>(); };
  }
  QStringList appLog() const { return test::logLines(folders.get().appSupport); }

  test::TempFolders folders;
  // Declared after folders because its initializer asks them for the path.
  Preferences prefs{folders.path("prefs.ini")};
  int dialogs = 0;
};

TEST_F(LocationControllerTest, storesTheCurrentPositionAsJson) {
  QtLocationPlatform platform(replaying(recording()));
  LocationController location(platform, prefs, [this] { ++dialogs; });
  test::await(location.tryGetLocation(5000ms));
  const auto stored = location.getLocalLastPosition();
  ASSERT_TRUE(stored);
  // NMEA gives degrees and minutes in one number: 2232.1234 is 22 degrees and 32.1234 minutes, and
  // 32.1234 / 60 makes 22.535390.
  EXPECT_NEAR(stored->latitude, 22.535390, 1e-4);
  EXPECT_NEAR(stored->longitude, 113.942797, 1e-4);
  EXPECT_TRUE(prefs.text("locationData")->contains("\"altitude_accuracy\""));
  // One save is logged, although the recording holds two seconds of positions.
  EXPECT_EQ(appLog().filter("LocationHelper::saveLocationData").size(), 1);
}

TEST_F(LocationControllerTest, positionPastItsTimeLimitIsLoggedAndNotStored) {
  QtLocationPlatform platform(replaying({}));  // a source that never yields a fix
  LocationController location(platform, prefs, [this] { ++dialogs; });
  test::await(location.tryGetLocation(300ms));
  EXPECT_FALSE(location.getLocalLastPosition());
  EXPECT_EQ(appLog().filter("获取位置信息异常！").size(), 1);
}

TEST_F(LocationControllerTest, serviceOffSettlesPermissionThenShowsTheDialog) {
  QtLocationPlatform platform(serviceOff());
  std::vector<QString> order;
  // The lambdas hold order by reference, so it is declared before the controller and outlives it.
  LocationController location(platform, prefs, [&] { order.push_back("dialog"); });
  location.onPermissionChanged = [&] { order.push_back("permission"); };
  bool granted = false;
  test::await(location.requestPermission([&] { granted = true; }));
  EXPECT_FALSE(granted);
  // The permission has to be settled before the dialog is asked for.
  EXPECT_EQ(order, (std::vector<QString>{"permission", "dialog"}));
  // The request must clear its busy mark on refusal too, not just when the permission is granted.
  EXPECT_FALSE(location.isRequesting());
  EXPECT_FALSE(test::await(location.getUsable()));
  test::await(location.tryGetLocation());
  EXPECT_TRUE(appLog().filter("正在获取位置信息").isEmpty())
      << "nothing happens with the service off";
}

TEST_F(LocationControllerTest, storedPositionWithoutLatitudeReadsAsNone) {
  QtLocationPlatform platform(serviceOff());
  LocationController location(platform, prefs, {});
  // The three texts are no JSON at all, an object without a latitude, and a latitude stored as a
  // string. None may turn into a position at 0.
  for (const char* stored :
       {"not json", R"({"longitude":1})", R"({"latitude":"1","longitude":2})"}) {
    prefs.setText("locationData", stored);
    EXPECT_FALSE(location.getLocalLastPosition()) << stored;
  }
  const LocationPosition position{.latitude = 1.5, .longitude = 2.5, .floor = 3};
  location.saveLocalLastPosition(position);
  // Compares the whole position, so the optional floor must survive the round trip as well.
  EXPECT_EQ(location.getLocalLastPosition(), position);
}

}  // namespace
}  // namespace veyrun

namespace veyrun {
namespace {

TEST(LocationServiceDialogTest, asksToTurnTheServiceOnWithIgnoreAndContinue) {
  test::ManualTimerSource timers;
  OvDialog dialogs(timers);
  test::FakeDialogLayer layer;
  dialogs.attachLayer(layer);
  QtLocationPlatform platform([] { return std::unique_ptr<QGeoPositionInfoSource>(); });
  const auto show = LocationController::queuedOn(dialogs, platform);
  show();
  show();  // a second request of the same type is dropped
  ASSERT_EQ(layer.titles(), QStringList{"Location Service"});
  BaseDialog& dialog = layer.top();
  EXPECT_EQ(dialog.content(),
            "Location Service is required to connect to Wi-Fi and manage the SLAM device.\n\n"
            "•  Read the Wi-Fi ssid to determine whether a SLAM is connected.\n"
            "•  Get the status of and work with the current SLAM you have.");
  EXPECT_EQ(dialog.cancelText(), "Ignore");
  EXPECT_EQ(dialog.confirmText(), "Continue");
  dialog.confirm();
  // Had the second request been queued behind the first, its dialog could be showing now.
  EXPECT_FALSE(dialogs.isShowing());
}

}  // namespace
}  // namespace veyrun

namespace veyrun {
namespace {

// A position source whose methods the test switches, as the user switches the service.
class SwitchableSource final : public QGeoPositionInfoSource {
 public:
  SwitchableSource() : QGeoPositionInfoSource(nullptr) {}
  // The base class is abstract and needs these overrides. They return fixed values or do nothing;
  // the supported methods are the part that changes.
  QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
  PositioningMethods supportedPositioningMethods() const override { return methods; }
  int minimumUpdateInterval() const override { return 1000; }
  Error error() const override { return NoError; }
  void startUpdates() override {}
  void stopUpdates() override {}
  void requestUpdate(int) override {}
  void switchTo(PositioningMethods next) {
    // The new value is set before the signal goes out, since a directly connected slot reads it
    // back at once.
    methods = next;
    emit supportedPositioningMethodsChanged();
  }

 private:
  PositioningMethods methods = AllPositioningMethods;
};

// The console lines of the status category while it lives.
class StatusLines {
 public:
  StatusLines() {
    // The list is static because a Qt message handler is a plain function pointer and its lambda
    // cannot capture. It therefore outlives the object and has to be emptied for each new one.
    lines().clear();
    previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& text) {
          if (QByteArray(context.category) == "veyrun.utils.location.status") lines().append(text);
        });
  }
  ~StatusLines() { qInstallMessageHandler(previous); }
  static QStringList& lines() {
    static QStringList collected;
    return collected;
  }

 private:
  QtMessageHandler previous = nullptr;
};

TEST(LocationStatusTest, everyServiceChangeIsPrintedWhileTheControllerLives) {
  test::TempFolders folders;
  Preferences prefs{folders.path("prefs.ini")};
  const StatusLines printed;
  // Becomes null by itself when the source is destroyed, which the last check relies on.
  QPointer<SwitchableSource> source;
  QtLocationPlatform platform([&source] {
    auto made = std::make_unique<SwitchableSource>();
    source = made.get();
    return std::unique_ptr<QGeoPositionInfoSource>(std::move(made));
  });
  {
    LocationController location(platform, prefs, [] {});
    // The source must exist as soon as the controller does, before any position is requested.
    ASSERT_TRUE(source);
    source->switchTo(QGeoPositionInfoSource::NoPositioningMethods);
    source->switchTo(QGeoPositionInfoSource::SatellitePositioningMethods);
    // Just the two changes are printed; the state found at the start adds no line.
    EXPECT_EQ(StatusLines::lines(),
              (QStringList{"LocationStatus disabled", "LocationStatus enabled"}));
  }
  // The watched source goes with the controller.
  EXPECT_TRUE(source.isNull());
}

}  // namespace
}  // namespace veyrun
