#pragma once

#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/service/WebDavHelper.h"
#include "utils/KeepAwake.h"
#include "utils/OwnedTask.h"
#include "widgets/dialog/TimerSource.h"
#include "widgets/overlay/BusyHold.h"

namespace veyrun {

class FirmwareTool;
class OvDialog;
class SlamDevice;
class SlamFirmwareRepo;
class ToastService;

struct DevUpgradePageDeps {
  SlamFirmwareRepo& firmware;
  OvDialog& dialogs;
  // The toasts and the app's loading overlay.
  ToastService& overlay;
  TimerSource& timers;
  KeepAwake& keepAwake;
  WebDavSettings webDav;
  // The folder the packages are downloaded to.
  std::function<QString()> documents;
  // The name of the Wi-Fi the computer is on; none when unknown.
  std::function<QCoro::Task<std::optional<QString>>()> currentWifiName;
};

// The upgrade page of one scanner: its firmware against the family's latest release, and the
// upload of the proven package into the scanner's "/OTA/" folder with progress and the restart
// count-down. Everything works on the page's own scanner. UI thread only; hooks and timers it
// sets do nothing once it is gone.
class DevUpgradePageController final : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by DevUpgradePages")
  Q_PROPERTY(QString latestText READ latestText NOTIFY stateChanged)
  Q_PROPERTY(QString currentText READ currentText NOTIFY stateChanged)
  Q_PROPERTY(bool hasLatest READ hasLatest NOTIFY stateChanged)
  Q_PROPERTY(bool needsUpdate READ needsUpdate NOTIFY stateChanged)
  Q_PROPERTY(bool isBusy READ isBusy NOTIFY stateChanged)
  Q_PROPERTY(bool isResultShown READ isResultShown NOTIFY stateChanged)
  Q_PROPERTY(QString resultTitle READ resultTitle CONSTANT)
  Q_PROPERTY(QString resultText READ resultText NOTIFY stateChanged)

 public:
  static constexpr int restartWaitSeconds = 35;

  DevUpgradePageController(DevUpgradePageDeps deps, SlamDevice* device, QObject* parent = nullptr);
  ~DevUpgradePageController() override;

  // The release of the scanner's family, and the scanner's version read.
  void onInit();
  // The page closes: the tool's hook it set is cleared and the count-down stops.
  Q_INVOKABLE void onClose();

  [[nodiscard]] QString latestText() const;
  [[nodiscard]] QString currentText() const;
  [[nodiscard]] bool hasLatest() const { return state.latestVersion.has_value(); }
  [[nodiscard]] bool needsUpdate() const { return state.needsUpdate; }
  [[nodiscard]] bool isBusy() const { return state.isBusy; }
  [[nodiscard]] bool isResultShown() const { return state.result != Outcome::none; }
  [[nodiscard]] QString resultTitle() const;
  [[nodiscard]] QString resultText() const;
  [[nodiscard]] int remainingSeconds() const { return state.remaining; }

  // The picture button: the release's change log.
  Q_INVOKABLE void showUpdateDetail();
  // "Upgrade now".
  Q_INVOKABLE void firmWareUpgrade();
  // Either button of the page's result dialog.
  Q_INVOKABLE void closeResult();

  // firmWareUpgrade as a task: done when the upload (if one started) has ended.
  [[nodiscard]] OwnedTask<> upgrade();
  // The package's file name for a link: the part after the last "/", "SLAM.zip" without a
  // link; none for a link the package name rule refuses.
  [[nodiscard]] static std::optional<QString> packageName(const std::optional<QString>& link);

 signals:
  void stateChanged();

 private:
  enum class Outcome { none, counting, failed };
  struct State {
    std::optional<qint64> currentVersion;
    std::optional<qint64> latestVersion;
    std::optional<QString> fileUrl;
    bool needsUpdate = false;
    bool isBusy = false;
    Outcome result = Outcome::none;
    int remaining = 0;
    bool operator==(const State&) const = default;
  };

  void setState(State next);
  [[nodiscard]] OwnedTask<> getSlamVersion();
  [[nodiscard]] OwnedTask<> showUpgradeProcess(QString path, QString name);
  [[nodiscard]] OwnedTask<std::optional<QString>> uploadPackage(QString path, QString name);
  [[nodiscard]] OwnedTask<> downloadFirst();
  void startCountdown();
  void tick();
  void stopCountdown();
  [[nodiscard]] FirmwareTool* tool() const;

  DevUpgradePageDeps deps;
  QPointer<SlamDevice> device;
  QPointer<FirmwareTool> hookedTool;
  std::optional<TimerSource::Handle> countdownTimer;
  // The upload's progress on the app's overlay.
  BusyHold uploadHold;
  State state;
};

}  // namespace veyrun
