/*
 * Builds the surroundings of a status view around one emulated scanner and offers helpers to read
 * the sections a view produces. The constructor starts the emulator, points the context at its
 * port and creates the device controller from that context; connect() then marks the controller
 * connected and waits for the traffic to settle. A test scripts answers, hands deps() to a view,
 * and checks requests, host channel calls and log lines. Toast timeouts run on manual timers, so
 * they pass only when the test advances them.
 */
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QStringList>

#include "QStringPrint.h"
#include "ScannerEmulator.h"
#include "app/Preferences.h"
#include "channel/ChannelNames.h"
#include "channel/ChannelRegistry.h"
#include "channel/StandardMethodCodec.h"
#include "flavors/Flavor.h"
#include "slam/controllers/DeviceInfoList.h"
#include "slam/controllers/ServiceToastLayer.h"
#include "slam/controllers/SlamControlContext.h"
#include "slam/controllers/SlamControllerFactory.h"
#include "slam/helper/CalibBase.h"
#include "slam/helper/SlamCalibTool.h"
#include "slam/service/LoopbackOnly.h"
#include "slam/service/SlamHttp.h"
#include "slam/status_dialog/StatusInfo.h"
#include "slam/status_dialog/StatusViewDeps.h"
#include "support/LogLines.h"
#include "support/ManualTimerSource.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun::test {

// One "logWrite" call the host channel received.
struct LogWriteCall {
  std::string method;
  EncodableValue arguments;
};

// A scanner emulator of one model, its controller on loopback, the shell's timers, toasts and
// host channel as the status views use them, and the calibration tool on the file service
// `webDav` names (none: every read is refused before it is sent).
class StatusWorld {
 public:
  StatusWorld(emulator::ScannerModel model, QString serial,
              std::optional<WebDavSettings> webDav = std::nullopt)
      : emulator({.model = model, .serial = serial}),
        calibTool(calibCache, folders.get().documents, webDavOrRefused(webDav)) {
    if (!F::isSet()) F::setAppFlavor(Flavor::VEYRUN);
    // The emulator has to run before its port is read below. A failed start is only recorded in
    // `started`, so the test has to check it.
    started = emulator.start();
    context.api.port = emulator.port();
    context.rpcPort = emulator.port();
    context.api.pellarHost = QStringLiteral("127.0.0.1");
    context.api.sorvikHost = QStringLiteral("127.0.0.1");
    // Waits between retries end at once, so a test of failing requests does not sit through the
    // real delays.
    context.backoff.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    context.toasts = &toastLayer;
    BaseSlamDevice record;
    record.sn = serial;
    record.ssid = serial.left(6) + QStringLiteral("_0001");
    record.password = QStringLiteral("wifi-secret");
    device = SlamControllerFactory::createController(record, context);
    device->setIp(QStringLiteral("127.0.0.1"));
    // The handler captures this, so the world must stay at its address while the channel can
    // deliver. A message that does not decode is left out of logWrites but still gets the empty
    // reply.
    channels.setMessageHandler(
        std::string(platformChannel),
        [this](std::span<const std::uint8_t> message, BinaryReply reply) {
          const auto call = StandardMethodCodec::decodeMethodCall(message);
          if (call) {
            logWrites.push_back({call->method, call->arguments().value_or(EncodableValue())});
          }
          reply.send({});
        });
  }

  // Connected, with the connected sequence done, so that only the views ask from now on.
  bool connect() {
    device->setConnectState(SlamConnectErrorState::connected);
    return quiet();
  }
  // True once the scanner got no new request for 300 ms (within the long wait).
  bool quiet() {
    // Compares the request count across back-to-back windows of 300 ms while the event loop keeps
    // running. If 4 requests become 6 within a window, 6 is the new mark and another window
    // starts. The deadline is checked only between windows, so the wait can overrun it by about
    // one window.
    QDeadlineTimer deadline(longWait);
    std::size_t seen = emulator.requests().size();
    while (!deadline.hasExpired()) {
      QDeadlineTimer calm(300);
      while (!calm.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      const std::size_t now = emulator.requests().size();
      if (now == seen) return true;
      seen = now;
    }
    return false;
  }

  // The two lambdas read `env` and `zh` at each call, so a test can change them after the view is
  // built. The world must outlive whatever holds them.
  [[nodiscard]] work::StatusViewDeps deps() {
    return {.timers = timers,
            .toasts = toasts,
            .channels = channels,
            .calib = calibTool,
            .env = [this] { return env; },
            .isZh = [this] { return zh; }};
  }
  void script(const QString& path, const QJsonObject& data, bool sticky = true) {
    auto reply = emulator::ScriptedReply::withEnvelope(
        {{"status", 0}, {"message", "success"}, {"data", data}});
    reply.sticky = sticky;
    emulator.script().add(path, reply);
  }
  // Adds the reply as it stands, without the success envelope that script() puts around its data,
  // which suits failures and odd answers.
  void scriptReply(const QString& path, emulator::ScriptedReply reply) {
    emulator.script().add(path, std::move(reply));
  }
  [[nodiscard]] std::size_t count(const QString& path) const {
    return emulator.requestsTo(path).size();
  }
  [[nodiscard]] QStringList appLog() const { return logLines(folders.get().appSupport); }

  // Declaration order matters: members are built from top to bottom, and later ones use earlier
  // ones, as prefs needs the folders and calibTool the cache. `device` comes last so that it is
  // destroyed first, while its context and services still exist.
  TempFolders folders;
  Preferences prefs{folders.path("prefs.ini")};
  DeviceInfoList infoList{prefs};
  emulator::ScannerEmulator emulator;
  bool started = false;
  SlamHttp http{testHttpSettings()};
  SlamControlContext context{
      .http = http, .deviceInfo = infoList, .lastPosition = [] { return std::nullopt; }};
  ManualTimerSource timers;
  ToastService toasts{timers};
  ServiceToastLayer toastLayer{toasts};
  ChannelRegistry channels;
  std::vector<LogWriteCall> logWrites;
  CalibVersionCache calibCache{prefs};
  SlamCalibTool calibTool;
  Env env = Env::PROD;
  bool zh = false;
  std::unique_ptr<SlamDevice> device;

 private:
  static WebDavSettings webDavOrRefused(const std::optional<WebDavSettings>& given) {
    if (given) return *given;
    WebDavSettings refused;
    refused.dav.allowRequest = [](const QUrl&) { return false; };
    return refused;
  }
};

// The value of the row titled `title` in the section titled `section` ("" for the untitled
// one); none when there is no such row.
inline std::optional<QString> rowValue(const work::StatusSections& sections, const QString& section,
                                       const QString& title) {
  // Sections may share a title: when the first match lacks the row, the search goes on in later
  // ones.
  for (const auto& block : sections) {
    if (block.title != section) continue;
    for (const auto& row : block.children) {
      if (row.title == title) return row.value;
    }
  }
  return std::nullopt;
}

inline QStringList sectionTitles(const work::StatusSections& sections) {
  QStringList titles;
  for (const auto& block : sections) titles << block.title;
  return titles;
}

// The pointer leads into `sections`, so it must not be used after that list is changed or gone;
// passing a temporary leaves it dangling. Null when no title matches.
inline const work::StatusInfoBlock* section(const work::StatusSections& sections,
                                            const QString& title) {
  for (const auto& block : sections) {
    if (block.title == title) return &block;
  }
  return nullptr;
}

}  // namespace veyrun::test
