#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/firmware/SlamFirmwareRepo.h"
#include "ui/dev_upgrade/FirmwareEntryModel.h"
#include "utils/OwnedTask.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

class FirmwareTool;
class OvDialog;
class ToastService;

struct SlamFirmwareControllerDeps {
  SlamFirmwareRepo& firmware;
  OvDialog& dialogs;
  ToastService& toasts;
  TimerSource& timers;
  // The computer reaches the internet.
  std::function<QCoro::Task<bool>()> isOnline;
  // How long a finished refresh keeps the next one away.
  std::chrono::milliseconds refreshHold{2000};
};

// The firmware list's state: per family of the known scanners the latest release, whether its
// package is proven on the computer, the download and the change log. Registered once for the
// run in the controller registry. UI thread only; the firmware repository outlives it.
class SlamFirmwareController final : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("registered in the controller registry")
  Q_PROPERTY(veyrun::FirmwareEntryModel* entries READ entryModel CONSTANT)
  Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY stateChanged)
  Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY stateChanged)

 public:
  // The name the controller is registered under.
  static constexpr const char* registryName = "SlamFirmwareController";

  explicit SlamFirmwareController(SlamFirmwareControllerDeps deps, QObject* parent = nullptr);

  // Follows the repository and its tools, and starts the first proof of the packages.
  void onInit();

  [[nodiscard]] FirmwareEntryModel* entryModel() { return &model; }
  [[nodiscard]] const FirmwareEntryModel& entries() const { return model; }
  [[nodiscard]] bool isRefreshing() const { return state.refreshing; }
  [[nodiscard]] bool isEmpty() const { return state.isEmpty; }
  [[nodiscard]] FirmwarePrepareState prepareState() const { return prepare; }

  // The refresh button: online, the releases again and then "Succeed!"; offline, the toast.
  Q_INVOKABLE void refresh();
  // The card's Download button.
  Q_INVOKABLE void download(int family);
  // A tap on a card: the release's change log.
  Q_INVOKABLE void showFirmwareInfo(int family);

  // The releases again, then the proof of every package; ignored while one runs and for the
  // hold after it.
  [[nodiscard]] OwnedTask<> refreshLatest();
  // Every tool's package checked against its release.
  [[nodiscard]] OwnedTask<> getIsDownloaded();
  // The change-log dialog, shared with the upgrade page.
  static void showUpdateDialog(OvDialog& dialogs, const QString& content, const QString& title);

 signals:
  void stateChanged();

 private:
  struct State {
    bool refreshing = false;
    // Whether the model holds no card.
    bool isEmpty = true;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void setRefreshing(bool next);
  [[nodiscard]] OwnedTask<> runRefresh();
  [[nodiscard]] OwnedTask<> runShowFirmwareInfo(SlamFirmwareType family);
  void listenFirmwareToolUpdates();
  void updateEntries();
  [[nodiscard]] FirmwareTool* toolOf(int family) const;

  SlamFirmwareControllerDeps deps;
  FirmwareEntryModel model;
  FirmwarePrepareState prepare = FirmwarePrepareState::isReady;
  State state;
};

}  // namespace veyrun
