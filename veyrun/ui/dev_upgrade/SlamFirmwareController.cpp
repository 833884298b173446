/*
 * Drives the firmware list screen from the repository's tools. Changes in the repository or in a
 * tool lead to updateEntries, which rebuilds the rows and hands them to the model. Refreshing,
 * downloading and showing a change log start as detached tasks. After a refresh or a change of
 * tools, the downloaded packages are checked again, so the marks in the list follow the files.
 */
#include "ui/dev_upgrade/SlamFirmwareController.h"

#include <array>
#include <vector>

#include <QPointer>

#include "app/Messages.h"
#include "slam/firmware/FirmwareTool.h"
#include "ui/dev_upgrade/ChangeLogText.h"
#include "utils/Detached.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

// The dialog body's folder is widgets/qml.
constexpr auto changeLogContentPath = "../../ui/dev_upgrade/ChangeLogContent.qml";

struct ListedFamily {
  SlamFirmwareType family;
  const char* title;
};

// The list's order; the WDN47P edition runs the pellar firmware.
constexpr std::array<ListedFamily, 5> listedFamilies{{
    {SlamFirmwareType::quillon, "QUILLON"},
    {SlamFirmwareType::tormund, "TORMUND"},
    {SlamFirmwareType::pellar, "WDN47P"},
    {SlamFirmwareType::pellar, "PELLAR"},
    {SlamFirmwareType::sorvik, "SORVIK"},
}};

QString firmwareListText(const char* key, const char* english) {
  return Messages::text(QString::fromLatin1(key), QString::fromUtf8(english));
}

QString noNetworkText() {
  return firmwareListText("toastCheckDeviceOnlineNoNetWork",
                          "No network. Please check your network status.");
}

}  // namespace

SlamFirmwareController::SlamFirmwareController(SlamFirmwareControllerDeps deps, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {}

void SlamFirmwareController::onInit() {
  detach(getIsDownloaded());
  QObject::connect(&deps.firmware, &SlamFirmwareRepo::toolsChanged, this, [this] {
    // The set of tools may be new: they need their own connections, the rows must be rebuilt, and
    // their packages have not been checked yet.
    listenFirmwareToolUpdates();
    updateEntries();
    detach(getIsDownloaded());
  });
  QObject::connect(&deps.firmware, &SlamFirmwareRepo::prepareStateChanged, this,
                   [this](FirmwarePrepareState state) {
                     // Loading and downloading are the repository's own passing states.
                     if (state == FirmwarePrepareState::prepareNeeded ||
                         state == FirmwarePrepareState::isReady) {
                       prepare = state;
                     }
                   });
  listenFirmwareToolUpdates();
  updateEntries();
}

void SlamFirmwareController::listenFirmwareToolUpdates() {
  for (FirmwareTool* tool : deps.firmware.firmwareTools()) {
    // This runs again on each change of tools, and the unique connection keeps a tool that stayed
    // from being connected twice. Qt can do so only for a member function, not for a lambda.
    QObject::connect(tool, &FirmwareTool::changed, this, &SlamFirmwareController::updateEntries,
                     Qt::UniqueConnection);
  }
}

// Builds the rows in the fixed order of the table. A family without a tool is left out, and the
// two pellar rows read the same tool, so they differ in title alone.
void SlamFirmwareController::updateEntries() {
  std::vector<FirmwareEntry> next;
  for (const ListedFamily& listed : listedFamilies) {
    const FirmwareTool* tool = deps.firmware.tool(listed.family);
    if (!tool) continue;
    const auto& name = tool->softwareVersion().versionStr;
    next.push_back({.family = listed.family,
                    .title = QString::fromLatin1(listed.title),
                    .versionText = name.value_or(QStringLiteral("--")),
                    .hasRelease = name.has_value(),
                    .isLoading = tool->isLoading(),
                    .isDownloaded = tool->isDownloaded()});
  }
  model.setEntries(std::move(next));
  State shown = state;
  shown.isEmpty = model.rowCount() == 0;
  setState(shown);
}

void SlamFirmwareController::setState(State next) {
  if (next == state) return;
  state = next;
  emit stateChanged();
}

void SlamFirmwareController::setRefreshing(bool next) {
  State changed = state;
  changed.refreshing = next;
  setState(changed);
}

OwnedTask<> SlamFirmwareController::getIsDownloaded() {
  // The tools are copied into guarded pointers because the repository may replace them while a
  // check is waiting; those deleted meanwhile are skipped.
  std::vector<QPointer<FirmwareTool>> tools;
  for (FirmwareTool* tool : deps.firmware.firmwareTools()) tools.emplace_back(tool);
  for (const auto& tool : tools) {
    if (!tool) continue;
    const bool proven = co_await tool->getDownloadState();
    // The answer is not needed here: updateEntries reads isDownloaded from the tools once all
    // checks are done.
    static_cast<void>(proven);
  }
  updateEntries();
}

void SlamFirmwareController::refresh() {
  // Ignores a pull while a refresh is running. The flag is only set later, after the online check,
  // so refreshLatest tests it again.
  if (state.refreshing) return;
  detach(runRefresh());
}

OwnedTask<> SlamFirmwareController::runRefresh() {
  const bool online = co_await deps.isOnline();
  if (!online) {
    deps.toasts.showToast(noNetworkText());
    co_return;
  }
  co_await refreshLatest();
  deps.toasts.showToast(firmwareListText("operationSucceeded", "Succeed!"));
}

OwnedTask<> SlamFirmwareController::refreshLatest() {
  if (state.refreshing) co_return;
  // Set without a wait after the test above, so two callers cannot both get through. It is cleared
  // by a timer, `refreshHold` after the last check, so the indicator outlasts the work by that
  // long.
  setRefreshing(true);
  // The rows are updated right after the fetch to show new release names at once, and again when
  // the package checks are done.
  co_await deps.firmware.updateLatest(false);
  updateEntries();
  co_await getIsDownloaded();
  (void)deps.timers.startSingleShot(deps.refreshHold, bound([this] { setRefreshing(false); }));
}

void SlamFirmwareController::download(int family) {
  FirmwareTool* tool = toolOf(family);
  if (tool) detach(deps.firmware.startDownload(tool));
}

void SlamFirmwareController::showFirmwareInfo(int family) {
  // The number comes from QML and is checked against the known types before the cast, so a value
  // off the list does nothing.
  if (family < 0 || family >= static_cast<int>(allFirmwareTypes.size())) return;
  detach(runShowFirmwareInfo(static_cast<SlamFirmwareType>(family)));
}

OwnedTask<> SlamFirmwareController::runShowFirmwareInfo(SlamFirmwareType family) {
  QPointer<FirmwareTool> tool(deps.firmware.tool(family));
  // The network matters only when no release is known yet. Offline that ends in a toast; online
  // the dialog opens with whatever text there is, possibly none.
  if (!tool || !tool->downloadUrl()) {
    const bool online = co_await deps.isOnline();
    if (!online) {
      deps.toasts.showToast(noNetworkText());
      co_return;
    }
  }
  // The tool may have gone during the online check, so it is tested again before its text is read.
  const QString content = tool ? tool->softwareVersion().content.value_or(QString()) : QString();
  showUpdateDialog(deps.dialogs, content, firmwareListText("changeLog", "Change Log"));
}

// Shared with the upgrade page, hence the dialogs and texts as arguments. The text object is
// handed over to the dialog, which then owns it.
void SlamFirmwareController::showUpdateDialog(OvDialog& dialogs, const QString& content,
                                              const QString& title) {
  // The standard content cannot scroll: a long change log goes into the dialog's own box.
  BaseDialogOptions options;
  options.showCancel = false;
  options.contentPath = QString::fromLatin1(changeLogContentPath);
  (void)dialogs.showBaseDialog(DialogType::appUpdateContent, std::move(options),
                               std::make_unique<ChangeLogText>(title, content));
}

// Null for a number outside the known types, or when the repository has no tool for the family.
FirmwareTool* SlamFirmwareController::toolOf(int family) const {
  if (family < 0 || family >= static_cast<int>(allFirmwareTypes.size())) return nullptr;
  return deps.firmware.tool(static_cast<SlamFirmwareType>(family));
}

}  // namespace veyrun
