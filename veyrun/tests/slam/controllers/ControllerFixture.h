/*
 * Gives controller tests a scanner emulator on loopback and a control context whose toasts,
 * firmware versions, Wi-Fi and waits are replaced by recording or scripted objects. A test scripts
 * replies by path, makes a controller through the real factory, lets it send requests and then
 * reads the emulator's request list, the logs or the recorded waits. SetUp joins the parts: it
 * copies the emulator's port into the context, so the emulator has to be running by then.
 * Controllers use the context and what it points to, so they must not outlive the fixture.
 */
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include "ScannerEmulator.h"
#include "app/Preferences.h"
#include "flavors/Flavor.h"
#include "slam/controllers/DeviceInfoList.h"
#include "slam/controllers/FirmwareTools.h"
#include "slam/controllers/PellarController.h"
#include "slam/controllers/SlamControlContext.h"
#include "slam/controllers/SlamControllerFactory.h"
#include "slam/controllers/ToastLayer.h"
#include "slam/controllers/WifiControl.h"
#include "slam/service/LoopbackOnly.h"
#include "slam/service/SlamHttp.h"
#include "slam/service/SlamRpcPool.h"
#include "slam/src/protocol/SlamRpc.h"
#include "support/LogLines.h"
#include "support/ScriptedWifi.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace veyrun::test {

struct RecordingToasts : ToastLayer {
  void showToast(const QString& text) override { shown << text; }
  QStringList shown;
};

struct FixedFirmware : FirmwareTools {
  // The method is const in the interface, hence the mutable list of questions. While latest is
  // empty it answers that no version is known.
  std::optional<qint64> latestVersion(SlamDeviceType family) const override {
    asked.push_back(family);
    return latest;
  }
  std::optional<qint64> latest;
  mutable std::vector<SlamDeviceType> asked;
};

// One link per host, counting its users, as the device manager's pool does.
struct CountingPool : SlamRpcPool {
  // The port counts only when a host is asked for the first time; later callers share the link
  // made then.
  SlamRpc& obtainRpc(const QString& host, int port) override {
    auto& slot = links[host];
    if (!slot) slot = std::make_unique<SlamRpc>(host, port);
    ++users[slot.get()];
    return *slot;
  }
  // The last user's release disconnects the link but leaves it in links, so a later obtainRpc for
  // that host returns the same object.
  void releaseRpc(SlamRpc& link) override {
    if (--users[&link] == 0) link.disconnect();
    ++released;
  }
  std::map<QString, std::unique_ptr<SlamRpc>> links;
  std::map<SlamRpc*, int> users;
  int released = 0;
};

// A first-generation emulator on 127.0.0.1, the controllers' context aimed at it, and waits
// that only record what they were asked to wait.
class ControllerFixture : public ::testing::Test {
 protected:
  static constexpr const char* serial = "PELLAR220400089";

  void SetUp() override {
    // The model table is the running flavour's.
    if (!F::isSet()) F::setAppFlavor(Flavor::VEYRUN);
    ASSERT_TRUE(started) << emulator.errorString().toStdString();
    context.api.port = emulator.port();
    context.rpcPort = emulator.port();
    // Even a controller that was never given an address stays on loopback.
    context.api.pellarHost = QStringLiteral("127.0.0.1");
    context.api.sorvikHost = QStringLiteral("127.0.0.1");
    // A fixed random value makes the backoff waits repeatable, and the sleep returns at once after
    // noting the length, so retries cost no real time.
    context.backoff.random = [] { return 0.5; };
    context.backoff.sleep = [this](std::chrono::milliseconds wait) -> QCoro::Task<> {
      waits.push_back(wait);
      co_return;
    };
    context.toasts = &toasts;
    context.firmware = &firmware;
    context.wifi = &wifi;
  }

  // Ownership moves only after the cast has succeeded: release() comes after the null check, so a
  // controller of another type is still freed by device. The caller gets null in that case and
  // must check for it.
  std::unique_ptr<PellarController> makePellar(BaseSlamDevice record = {}) {
    auto device = SlamControllerFactory::createController(record, context);
    auto* pellar = dynamic_cast<PellarController*>(device.get());
    EXPECT_NE(pellar, nullptr);
    if (!pellar) return nullptr;
    device.release();
    std::unique_ptr<PellarController> owned(pellar);
    owned->setIp(QStringLiteral("127.0.0.1"));
    return owned;
  }
  // A controller whose connected sequence has run, so that it sends nothing by itself later.
  std::unique_ptr<PellarController> connectedPellar() {
    auto device = makePellar(withSerial());
    if (!device) return nullptr;
    device->setConnectState(SlamConnectErrorState::connected);
    // A non-null error status is taken as the sign that the sequence started by setConnectState
    // has ended.
    EXPECT_TRUE(waitUntil([&] { return device->errorStatus() != nullptr; }));
    return device;
  }
  static BaseSlamDevice withSerial(const QString& sn = QString::fromLatin1(serial)) {
    BaseSlamDevice record;
    record.sn = sn;
    record.ssid = QStringLiteral("PELLAR_0089");
    record.password = QStringLiteral("wifi-secret");
    return record;
  }
  // Sticky by default, so that polling the same path keeps getting this reply; pass false for a
  // reply that is to be used once.
  void script(const QString& path, const QJsonObject& envelope, bool sticky = true) {
    auto reply = emulator::ScriptedReply::withEnvelope(envelope);
    reply.sticky = sticky;
    emulator.script().add(path, reply);
  }
  static QJsonObject ok(const QJsonValue& data) {
    return {{"status", 0}, {"message", "success"}, {"data", data}};
  }
  static QJsonObject refused(const QJsonValue& message) {
    return {{"status", 1}, {"message", message}, {"data", QJsonValue()}};
  }
  QStringList paths() const {
    QStringList all;
    for (const auto& request : emulator.requests()) all << request.path();
    return all;
  }
  QStringList deviceLog() const { return logLines(folders.get().appSupport, "deviceLog_0.txt"); }
  QStringList appLog() const { return logLines(folders.get().appSupport); }
  QJsonArray storedList() const { return infoList.entries(); }

  // The order of these members matters: prefs needs folders, infoList needs prefs, started needs
  // the emulator, and context refers to http and infoList.
  TempFolders folders;
  Preferences prefs{folders.path("prefs.ini")};
  DeviceInfoList infoList{prefs};
  emulator::ScannerEmulator emulator{
      {.model = emulator::ScannerModel::pellar, .serial = QString::fromLatin1(serial)}};
  // The emulator starts while the fixture is built, where nothing can be asserted; SetUp checks
  // the result.
  bool started = emulator.start();
  SlamHttp http{testHttpSettings()};
  std::optional<LocationPosition> position;
  // The position is read through the lambda at each call, so a test can set it after a controller
  // was made.
  SlamControlContext context{
      .http = http, .deviceInfo = infoList, .lastPosition = [this] { return position; }};
  std::vector<std::chrono::milliseconds> waits;
  RecordingToasts toasts;
  FixedFirmware firmware;
  ScriptedWifi wifi;
};

}  // namespace veyrun::test
