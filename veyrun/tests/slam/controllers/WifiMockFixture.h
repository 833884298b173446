#pragma once

#include <memory>
#include <optional>

#include <QStringList>

#include <gtest/gtest.h>

#include "slam/controllers/NetworkManagerWifi.h"
#include "support/NetworkManagerMock.h"
#include "support/PrivateBus.h"
#include "support/TestTimeout.h"

namespace veyrun::test {

// The private system bus of this test process, made before any D-Bus use and kept to the end:
// the D-Bus library reads the bus address once per process.
class WifiBusEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { current() = std::make_unique<PrivateBus>(); }
  void TearDown() override { current().reset(); }
  static PrivateBus& bus() { return *current(); }

 private:
  static std::unique_ptr<PrivateBus>& current() {
    static std::unique_ptr<PrivateBus> made;
    return made;
  }
};

// Registered once for the whole test program, whichever of its files include this.
inline const ::testing::Environment* const wifiBusRegistration =
    ::testing::AddGlobalTestEnvironment(new WifiBusEnvironment);

// Every Qt message of the test, so a test can look for what must never be logged.
class MessageCapture {
 public:
  MessageCapture() : previous(qInstallMessageHandler(&MessageCapture::keep)) { active() = this; }
  ~MessageCapture() {
    qInstallMessageHandler(previous);
    active() = nullptr;
  }
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

  [[nodiscard]] const QStringList& lines() const { return kept; }

 private:
  static void keep(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (MessageCapture* capture = active()) {
      capture->kept << text;
      if (capture->previous) capture->previous(type, context, text);
    }
  }
  static MessageCapture*& active() {
    static MessageCapture* capture = nullptr;
    return capture;
  }

  QtMessageHandler previous;
  QStringList kept;
};

// The Wi-Fi layer over a NetworkManager mock with one Wi-Fi device and two access points: the
// scanner's "PELLAR_12345" and "HomeNet".
class WifiMockFixture : public ::testing::Test {
 protected:
  static constexpr const char* scannerSsid = "PELLAR_12345";
  static constexpr const char* scannerBssid = "AA:BB:CC:DD:EE:01";
  static constexpr const char* homeBssid = "AA:BB:CC:DD:EE:02";

  void SetUp() override {
    ASSERT_TRUE(WifiBusEnvironment::bus().whyNot().isEmpty())
        << WifiBusEnvironment::bus().whyNot().toStdString();
  }
  void TearDown() override {
    if (mock) {
      EXPECT_TRUE(mock->failures.isEmpty()) << mock->failures.join('\n').toStdString();
    }
    wifi.reset();
    mock.reset();
  }

  // The mock with its Wi-Fi device and access points; `parameters` are the template's.
  void startMock(const QString& parameters = {}) {
    mock = std::make_unique<NetworkManagerMock>(WifiBusEnvironment::bus(), parameters);
    ASSERT_TRUE(mock->whyNot().isEmpty()) << mock->whyNot().toStdString();
    device = mock->addWifiDevice();
    scannerAp = mock->addAccessPoint(device, "scanner", scannerSsid, scannerBssid);
    homeAp = mock->addAccessPoint(device, "home", "HomeNet", homeBssid);
  }
  // The layer, once it has found out what is on the bus.
  void startLayer() {
    wifi = std::make_unique<NetworkManagerWifi>();
    ASSERT_TRUE(waitUntil([&] { return !presenceLines().isEmpty(); }));
  }
  [[nodiscard]] QStringList presenceLines() const {
    return messages.lines().filter("no Wi-Fi") + messages.lines().filter("Wi-Fi through") +
           messages.lines().filter("Wi-Fi not known yet");
  }
  // Runs a join without waiting for it; the answer lands in the returned slot.
  std::shared_ptr<std::optional<bool>> startJoin(WifiJoinRequest request) {
    auto answer = std::make_shared<std::optional<bool>>();
    joins.push_back([](NetworkManagerWifi& layer, WifiJoinRequest join,
                       std::shared_ptr<std::optional<bool>> slot) -> QCoro::Task<> {
      *slot = co_await layer.joinWpa(std::move(join));
    }(*wifi, std::move(request), answer));
    return answer;
  }
  // Returns once the layer has handled every signal the mock sent so far: the daemon's reply to
  // a call comes after the signals it sent before, and the bus keeps their order.
  void settle() {
    for (int round = 0; round < 2; ++round) {
      static_cast<void>(await(wifi->isWifiEnabled()));
      QCoreApplication::processEvents();
    }
  }
  [[nodiscard]] int callCount(const QString& path, const QString& method) {
    return static_cast<int>(mock->calls(path, method).size());
  }

  MessageCapture messages;
  std::unique_ptr<NetworkManagerMock> mock;
  std::unique_ptr<NetworkManagerWifi> wifi;
  std::vector<QCoro::Task<>> joins;
  QString device;
  QString scannerAp;
  QString homeAp;
};

}  // namespace veyrun::test
