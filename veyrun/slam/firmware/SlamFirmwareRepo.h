#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include "common/range_download/HttpFileTransfer.h"
#include "slam/controllers/FirmwareTools.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "slam/firmware/FirmwareTool.h"
#include "slam/firmware/SlamFirmwareStore.h"
#include "utils/FrequencyControlledUpdater.h"

namespace veyrun {

class CloudHttpClient;
class OvDialog;
class TimerSource;
class ToastService;

// The app-wide firmware prepare state.
enum class FirmwarePrepareState { isReady, loading, prepareNeeded, downloading };

[[nodiscard]] QString prepareStateName(FirmwarePrepareState state);

// What the repository works with; everything outlives it.
struct SlamFirmwareRepoDeps {
  SlamFirmwareStore& store;
  CloudHttpClient& cloud;
  // The computer's online check.
  std::function<QCoro::Task<bool>()> isOnline;
  OvDialog& dialogs;
  ToastService& toasts;
  KeepAwake& keepAwake;
  TimerSource& timers;
  // Opens a named route with its argument.
  std::function<void(const QString& route, const QVariant& argument)> pushNamed;
  std::function<QString()> documents;
  FirmwareDialogLayer* dialogLayer = nullptr;
  FrequencyControlledUpdater::Clock clock = std::chrono::steady_clock::now;
  TransferTimeouts timeouts = {};
  std::chrono::milliseconds upgradeRouteDelay{100};
};

// One cloud look-up of a family's latest release.
struct FirmwareLookup {
  enum class Outcome { release, noRelease, failed };
  Outcome outcome = Outcome::failed;
  std::optional<SoftwareVersion> release;
};

// The app-wide owner of firmware knowledge: one package tool per family of the known scanners,
// the latest releases from the cloud, the prepare state, and the prompts to download a package
// or upgrade the connected scanner. Periodic updates run at most every 30 s. UI thread only.
class SlamFirmwareRepo final : public QObject,
                               public FirmwareTools,
                               public FrequencyControlledUpdater {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds updateFrequency{30};

  explicit SlamFirmwareRepo(SlamFirmwareRepoDeps deps, const SlamDeviceList& known = {},
                            QObject* parent = nullptr);
  ~SlamFirmwareRepo() override;

  // The repository of the run; the entry installs it once. instance() before that aborts.
  [[nodiscard]] static SlamFirmwareRepo& instance();
  [[nodiscard]] static SlamFirmwareRepo* installed();
  static void install(std::unique_ptr<SlamFirmwareRepo> repository);

  // The known scanners changed: new families get their tools and the next update may run.
  void setKnownDevices(const SlamDeviceList& known);
  void setCurrentDevice(SlamDevicePtr device) { current = std::move(device); }
  [[nodiscard]] const SlamDevicePtr& currentDevice() const { return current; }

  [[nodiscard]] const std::vector<SlamFirmwareType>& deviceTypes() const { return families; }
  // In the order the families were first seen.
  [[nodiscard]] std::vector<FirmwareTool*> firmwareTools() const;
  [[nodiscard]] FirmwareTool* tool(SlamFirmwareType type) const;
  [[nodiscard]] FirmwarePrepareState prepareState() const { return prepare; }
  // Every assignment notifies, also one that keeps the value.
  void setPrepareState(FirmwarePrepareState state);
  [[nodiscard]] bool isIgnored() const { return ignored; }
  [[nodiscard]] bool isFirmwareDownloading() const {
    return prepare == FirmwarePrepareState::downloading;
  }

  [[nodiscard]] QCoro::Task<FirmwarePrepareState> checkFirmwarePrepareState();
  [[nodiscard]] QCoro::Task<bool> isSomeUpgradeNeeded();
  void showPrepareDialog();
  [[nodiscard]] QCoro::Task<> checkDeviceUpgradeStatus();
  [[nodiscard]] QCoro::Task<> updateLatest(bool withCheck = true);
  [[nodiscard]] QCoro::Task<> updateAll();
  [[nodiscard]] QCoro::Task<> updateSlamFirmwareVersion(SlamFirmwareType type);
  [[nodiscard]] QCoro::Task<FirmwareLookup> getSlamFirmwareVersion(SlamFirmwareType type);
  // A download started from the firmware list, with its dialogs around it.
  [[nodiscard]] QCoro::Task<> startDownload(FirmwareTool* tool);

  [[nodiscard]] std::optional<qint64> latestVersion(SlamDeviceType family) const override;

 signals:
  void toolsChanged();
  void prepareStateChanged(veyrun::FirmwarePrepareState state);

 protected:
  QCoro::Task<> performUpdate() override;

 private:
  void updateDeviceTypes(const SlamDeviceList& known);
  void setVersionByStore();
  // True when a tool was added.
  bool setFirmwareMap();
  FirmwareTool& addTool(SlamFirmwareType type, SoftwareVersion release);
  [[nodiscard]] QStringList heldPackageNames() const;
  void showUpgradePrompt(bool packageMissing, bool isForce);

  SlamFirmwareRepoDeps deps;
  SlamDevicePtr current;
  std::vector<SlamFirmwareType> families;
  std::vector<std::pair<SlamFirmwareType, std::unique_ptr<FirmwareTool>>> tools;
  FirmwarePrepareState prepare = FirmwarePrepareState::isReady;
  bool ignored = false;
};

}  // namespace veyrun
