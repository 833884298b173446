#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "common/range_download/Download.h"
#include "slam/firmware/FirmwareUpdateDialog.h"
#include "slam/firmware/SlamFirmwareType.h"
#include "slam/firmware/SoftwareVersion.h"
#include "utils/KeepAwake.h"

namespace veyrun {

class ToastService;

// What a tool works with; everything outlives the tool.
struct FirmwareToolDeps {
  ToastService& toasts;
  KeepAwake& keepAwake;
  // Where the update dialog shows; none shows no dialog.
  FirmwareDialogLayer* dialogs = nullptr;
  // The user's documents folder, where packages are kept.
  std::function<QString()> documents;
  // The current package names of every family's tool; those files are never deleted.
  std::function<QStringList()> heldPackageNames = {};
  TransferTimeouts timeouts = {};
};

// The firmware package of one family on this computer: the latest release, where its package
// lies, whether it is there and proven by its digest, and the download of it with the update
// dialog. Observable through `changed`. UI thread only; one per family for the app's life.
class FirmwareTool final : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isDownloaded READ isDownloaded NOTIFY changed)
  Q_PROPERTY(bool isDownloading READ isDownloading NOTIFY changed)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(double progress READ progressValue NOTIFY changed)

 public:
  using Hook = std::function<void()>;

  FirmwareTool(SlamFirmwareType type, SoftwareVersion release, FirmwareToolDeps deps,
               QObject* parent = nullptr);
  ~FirmwareTool() override;

  [[nodiscard]] SlamFirmwareType firmwareType() const { return type; }
  [[nodiscard]] const SoftwareVersion& softwareVersion() const { return release; }
  [[nodiscard]] const std::optional<QString>& downloadUrl() const { return url; }
  [[nodiscard]] const std::optional<QString>& filePath() const { return path; }
  [[nodiscard]] const std::optional<QString>& fileMd5() const { return provenMd5; }
  // The package's name in the documents folder; none without a usable link.
  [[nodiscard]] std::optional<QString> downloadFileName() const;
  [[nodiscard]] bool isDownloaded() const { return downloaded; }
  [[nodiscard]] bool isDownloading() const { return downloading; }
  [[nodiscard]] bool isLoading() const { return loadingHolds > 0; }
  [[nodiscard]] const std::optional<double>& progress() const { return progressShare; }
  [[nodiscard]] double progressValue() const { return progressShare.value_or(0.0); }
  [[nodiscard]] FirmwareUpdateDialog* updateDialog() const { return dialog.get(); }

  // A newer release; a proven package of another release is deleted. No notification.
  void setVersion(SoftwareVersion next);
  // One reason to show the tool loading (a check, a refresh of the release); it shows so
  // until every hold has gone, on whatever path each of them ends.
  class LoadingHold {
   public:
    LoadingHold() = default;
    explicit LoadingHold(FirmwareTool& tool);
    LoadingHold(LoadingHold&& other) noexcept : tool(std::exchange(other.tool, nullptr)) {}
    LoadingHold& operator=(LoadingHold&& other) noexcept {
      if (this != &other) {
        release();
        tool = std::exchange(other.tool, nullptr);
      }
      return *this;
    }
    LoadingHold(const LoadingHold&) = delete;
    LoadingHold& operator=(const LoadingHold&) = delete;
    ~LoadingHold() { release(); }
    void release();

   private:
    QPointer<FirmwareTool> tool;
  };
  [[nodiscard]] LoadingHold holdLoading() { return LoadingHold(*this); }

  // Refreshes filePath and isDownloaded; a package not proven yet is checked by its digest and
  // deleted when it fails.
  [[nodiscard]] QCoro::Task<bool> getDownloadState();
  // True when the package must still be downloaded. Packages of other releases carrying the
  // family's mark are deleted on the way.
  [[nodiscard]] QCoro::Task<bool> isUpgradeNeeded();
  // Opens the update dialog; an unproven leftover of the package is deleted first.
  void showUpdate();
  // The dialog's update button: checks and, when needed, downloads. Ignored while a check runs.
  [[nodiscard]] QCoro::Task<> onUpdate();
  // Runs the download; ignored while one runs.
  [[nodiscard]] QCoro::Task<> startDownload();
  // Closes the update dialog and calls onDismiss.
  void dismiss();

  Hook onSuccess;
  Hook onFail;
  Hook onDismiss;

 signals:
  void changed();

 private:
  [[nodiscard]] QString documentsPath(const QString& name) const;
  [[nodiscard]] QString nameMark() const;
  void succeeded();
  void failed(const DownloadFault& fault);
  void reportProgress(qint64 received, qint64 total);

  SlamFirmwareType type;
  SoftwareVersion release;
  FirmwareToolDeps deps;
  std::optional<QString> url;
  std::optional<QString> path;
  std::optional<QString> provenMd5;
  bool downloaded = false;
  bool downloading = false;
  int loadingHolds = 0;
  std::optional<double> progressShare;
  std::unique_ptr<FirmwareUpdateDialog> dialog;
  KeepAwakeHold awake;
};

}  // namespace veyrun
