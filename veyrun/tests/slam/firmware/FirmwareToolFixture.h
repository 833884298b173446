/*
 * Wires a FirmwareTool to a test file server, temporary folders, a toast service and a dialog
 * layer, so a test can run the whole path from check to download. release() describes the package
 * the server holds, toolDeps() ties a tool to the fixture's members, and makeTool() also records
 * the tool's callbacks in hooks in the order they fire.
 */
#pragma once

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "common/range_download/DownloadFixture.h"
#include "common/range_download/TestFileServer.h"
#include "slam/firmware/FirmwareTool.h"
#include "support/LogLines.h"
#include "support/ManualTimerSource.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "utils/KeepAwake.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun::test {

// Temporary folders, a file server with a package, the real toast service and dialog layer,
// and a recording keep-awake backend, for tools of any family.
class FirmwareToolFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.isListening()); }

  [[nodiscard]] QString documents() const { return folders.get().documents; }
  [[nodiscard]] QString inDocuments(const QString& name) const {
    return QDir(documents()).filePath(name);
  }

  // Without an md5 argument the release carries the digest of the served bytes, so a complete
  // download proves itself. Passing nullopt selects that default too; a test that wants no digest
  // resets md5 afterwards.
  [[nodiscard]] SoftwareVersion release(const QString& name = QStringLiteral("pellar_ota_v2.bin"),
                                        std::optional<QString> md5 = std::nullopt) const {
    SoftwareVersion next;
    next.version = 20;
    next.versionStr = QStringLiteral("v2.0");
    next.fileUrl = server.url(name).toString();
    next.content = QStringLiteral("changes");
    next.md5 = md5 ? md5 : std::optional<QString>(md5Of(server.content));
    return next;
  }

  // The lambdas read held and the folders when called, so a test may fill held after making the
  // tool. The 400 ms inactivity limit keeps the stall tests short.
  [[nodiscard]] FirmwareToolDeps toolDeps() {
    return FirmwareToolDeps{
        .toasts = toasts,
        .keepAwake = keepAwake,
        .dialogs = &dialogLayer,
        .documents = [this] { return documents(); },
        .heldPackageNames = [this] { return held; },
        .timeouts = {.connect = std::chrono::milliseconds(5000),
                     .inactivity = std::chrono::milliseconds(400)},
    };
  }

  std::unique_ptr<FirmwareTool> makeTool(SlamFirmwareType type, SoftwareVersion version) {
    auto tool = std::make_unique<FirmwareTool>(type, std::move(version), toolDeps());
    tool->onSuccess = [this] { hooks << "success"; };
    tool->onFail = [this] { hooks << "fail"; };
    tool->onDismiss = [this] { hooks << "dismiss"; };
    return tool;
  }

  TempFolders folders;
  TestFileServer server{packageBytes(300000, 3)};
  // timers and awakeBackend precede the members built on them, and so outlive them.
  ManualTimerSource timers;
  ToastService toasts{timers};
  RecordingKeepAwake awakeBackend;
  KeepAwake keepAwake{awakeBackend};
  FirmwareDialogLayer dialogLayer;
  QStringList held;
  QStringList hooks;
};

}  // namespace veyrun::test
