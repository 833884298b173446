#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "common/database/DatabaseHelper.h"
#include "slam/controllers/ControllerFixture.h"
#include "slam/controllers/SlamDialogs.h"
#include "support/ManualTimerSource.h"
#include "ui/slam/control/SlamPageController.h"

namespace veyrun::test {

// The queued dialogs a screen asked for, with their options kept so a test can press them.
struct RecordingSlamDialogs : SlamDialogs {
  void showSimpleDialog(DialogType type, SimpleDialogOptions options) override {
    types.push_back(type);
    shown.push_back(std::move(options));
  }
  std::vector<DialogType> types;
  std::vector<SimpleDialogOptions> shown;
};

struct NoWorkDialogs : SlamWorkDialogs {
  QCoro::Task<std::optional<SlamJobConfig>> askJobConfig(QPointer<SlamDevice>) override {
    ++asked;
    co_return std::nullopt;
  }
  void showNotice(const QString&, const QString&, const QString&) override {}
  int asked = 0;
};

struct WorkModel {
  const char* name;
  emulator::ScannerModel emulated;
  const char* ssid;
  const char* serial;
};

inline const WorkModel pellarModel{"pellar", emulator::ScannerModel::pellar, "PELLAR_0089",
                                   "PELLAR220400089"};
inline const WorkModel quillonModel{"quillon", emulator::ScannerModel::quillon, "QUILLON_0001",
                                    "QUILLON2204001"};
inline const WorkModel tormundModel{"tormund", emulator::ScannerModel::tormund, "TORMUND_0001",
                                    "TORMUND2204001"};
inline const WorkModel sorvikModel{"sorvik", emulator::ScannerModel::sorvik, "SORVIK_0001",
                                   "SORVIK123456"};

// One emulated scanner of the chosen model on 127.0.0.1, its controller (shared, as the
// known-device store holds it) and the work screens' services on timers the test advances.
class WorkScreenFixture : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    context.dialogs = &slamDialogs;
    ASSERT_TRUE(await(table.initDb()));
  }
  void TearDown() override {
    page.reset();
    device.reset();
  }

  void useModel(const WorkModel& model) {
    scanner = std::make_unique<emulator::ScannerEmulator>(emulator::EmulatorConfig{
        .model = model.emulated, .serial = QString::fromLatin1(model.serial)});
    ASSERT_TRUE(scanner->start()) << scanner->errorString().toStdString();
    context.api.port = scanner->port();
    context.rpcPort = scanner->port();
    BaseSlamDevice record;
    record.sn = QString::fromLatin1(model.serial);
    record.ssid = QString::fromLatin1(model.ssid);
    record.password = QStringLiteral("wifi-secret");
    device = SlamControllerFactory::createController(record, context);
    ASSERT_TRUE(device);
    device->setIp(QStringLiteral("127.0.0.1"));
  }
  // The connected sequence's reads have come back: the first generation reads its version,
  // the second its storage.
  void connect() {
    device->setConnectState(SlamConnectErrorState::connected);
    ASSERT_TRUE(waitUntil(
        [&] { return device->versionInfo() != nullptr || device->storageStatus().has_value(); }));
  }
  // `rtk`: the scanner's RTK module, when it has one.
  void openPage(RtkModule* rtk = nullptr) {
    page = std::make_unique<SlamPageController>(*device, SlamPageDeps{.timers = timers,
                                                                      .toasts = toasts,
                                                                      .deviceTable = table,
                                                                      .dialogs = workDialogs,
                                                                      .webDav = {},
                                                                      .orientedFileRetry = {},
                                                                      .rtk = rtk});
    page->onInit();
    page->onReady();
  }
  // Replaces what the path answers; a sticky reply answers every later request.
  void scriptReply(const QString& path, emulator::ScriptedReply reply, bool sticky = true) {
    reply.sticky = sticky;
    scanner->script().clear(path);
    scanner->script().add(path, std::move(reply));
  }
  void scriptEnvelope(const QString& path, const QJsonObject& envelope, bool sticky = true) {
    scriptReply(path, emulator::ScriptedReply::withEnvelope(envelope), sticky);
  }
  [[nodiscard]] int requestsTo(const QString& path) const {
    return static_cast<int>(scanner->requestsTo(path).size());
  }
  [[nodiscard]] QStringList scannerPaths() const {
    QStringList all;
    for (const auto& request : scanner->requests()) all << request.path();
    return all;
  }
  // Runs the loop and the manual clock in turns until `done` holds; bounded.
  template <class Pred>
  bool driveUntil(Pred done, std::chrono::milliseconds step = std::chrono::milliseconds(100),
                  int turns = 400) {
    for (int turn = 0; turn < turns && !done(); ++turn) {
      waitUntil(done, std::chrono::milliseconds(20));
      if (!done()) timers.advance(step);
    }
    return done();
  }

  ManualTimerSource timers;
  DatabaseHelper table;
  RecordingSlamDialogs slamDialogs;
  NoWorkDialogs workDialogs;
  std::unique_ptr<emulator::ScannerEmulator> scanner;
  std::shared_ptr<SlamDevice> device;
  std::unique_ptr<SlamPageController> page;
};

}  // namespace veyrun::test
