/*
 * Carries out deleting and renaming a project, from the question on screen to the stored record.
 * deleteProject and editProject each open a dialog, whose confirm callback leads back into
 * confirmDelete or rename. Those load the account's records and let the downloader do the
 * scanner's part before the store is written and a sync operation is queued; a phone-only delete
 * skips the scanner. Both open dialogs sit in one State value that is replaced as a whole, so
 * stateChanged covers either.
 */
#include "ui/projectList/ProjectOperations.h"

#include <QDateTime>
#include <QQmlEngine>

#include "common/database/ObjectStore.h"
#include "common/project/ProjectDownloader.h"
#include "common/project/ProjectSyncHelper.h"
#include "flavors/Flavor.h"
#include "model/project/ProjectSyncOperation.h"
#include "slam/controllers/SlamDevice.h"
#include "slam/firmware/SlamFirmwareType.h"
#include "ui/projectList/ProjectTexts.h"
#include "utils/Detached.h"
#include "utils/Throttle.h"
#include "utils/log/LogUtils.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

constexpr std::chrono::milliseconds deleteThrottle{500};

QString cancelWord() {
  return projectTexts::text("cancel", QStringLiteral("Cancel"));
}

QString confirmWord() {
  return projectTexts::text("confirm", QStringLiteral("Confirm"));
}

// "[a, b]", as the failed names are shown.
QString listText(const QStringList& names) {
  return '[' + names.join(QStringLiteral(", ")) + ']';
}

}  // namespace

DeleteProjectDialog::DeleteProjectDialog(QString text, std::optional<QString> modelName,
                                         std::function<void(bool)> onConfirm, QObject* parent)
    : QObject(parent),
      question(std::move(text)),
      modelName(std::move(modelName)),
      onConfirm(std::move(onConfirm)) {}

QString DeleteProjectDialog::title() const {
  return projectTexts::text("projectListProjectDelete", QStringLiteral("Delete"));
}

QString DeleteProjectDialog::checkText() const {
  const QString name = modelName.value_or(QString());
  return projectTexts::text("projectListProjectToDelete",
                            QStringLiteral("Also remove project(s) data from ") + name, {name});
}

QString DeleteProjectDialog::cancelText() const {
  return cancelWord();
}

QString DeleteProjectDialog::confirmText() const {
  return confirmWord();
}

void DeleteProjectDialog::setState(State next) {
  if (next == state) return;
  state = next;
  emit stateChanged();
}

void DeleteProjectDialog::toggleFromScanner() {
  setState({.fromScanner = !state.fromScanner});
}

// Leaves the dialog open. ProjectOperations closes it once the deletion is done or has failed for
// every folder; after a failed storage check or store write the question is still there.
void DeleteProjectDialog::confirm() {
  if (onConfirm) onConfirm(state.fromScanner);
}

RenameProjectDialog::RenameProjectDialog(QString name, std::function<void(QString)> onConfirm,
                                         QObject* parent)
    : QObject(parent), state{.name = std::move(name)}, onConfirm(std::move(onConfirm)) {}

QString RenameProjectDialog::title() const {
  return projectTexts::text("projectListProjectUpdateNameTitle",
                            QStringLiteral("Modify Project Name"));
}

QString RenameProjectDialog::label() const {
  return projectTexts::text("projectListProjectUpdateNameInput",
                            QStringLiteral("enter new project name"));
}

QString RenameProjectDialog::errorText() const {
  if (!state.edited || !state.name.trimmed().isEmpty()) return {};
  return projectTexts::text("projectListProjectNameEmpty",
                            QStringLiteral("Project name can't be empty"));
}

QString RenameProjectDialog::cancelText() const {
  return cancelWord();
}

QString RenameProjectDialog::confirmText() const {
  return confirmWord();
}

void RenameProjectDialog::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

// Cuts rather than refuses: 120 pasted characters become the first 100. The text is kept untrimmed
// while it is typed; trimming waits for ProjectOperations::rename.
void RenameProjectDialog::setName(const QString& name) {
  setState({.name = name.left(nameLimit), .edited = true});
}

void RenameProjectDialog::confirm() {
  // Marked as edited first, so confirming an untouched blank name brings up the error.
  setState({.name = state.name, .edited = true});
  if (state.name.trimmed().isEmpty()) return;
  // Name and callback are copied before closeRequested, whose handler schedules this dialog's
  // deletion; nothing after the signal reads the dialog.
  const QString name = state.name;
  const auto run = onConfirm;
  emit closeRequested();
  if (run) run(name);
}

ProjectOperations::ProjectOperations(ProjectScreenDeps deps, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {}

// The dialogs' callbacks use this object, so the open ones are deleted while its members still
// exist. Left as plain children they would go in ~QObject, after state and deps.
ProjectOperations::~ProjectOperations() {
  delete state.deleting.data();
  delete state.renaming.data();
}

// Passes only when the reported status is 1; no scanner, no report or another status ends in the
// toast and false.
OwnedTask<bool> ProjectOperations::checkSdCard() {
  const SlamDevicePtr device = deps.currentDevice();
  if (device) {
    // The awaited answer itself is unused: the wait makes sure storageStatus() is read after the
    // scanner was asked.
    const auto asked = co_await device->getStorageStatus();
    static_cast<void>(asked);
    const auto& storage = device->storageStatus();
    if (storage && storage->status == 1) co_return true;
  }
  deps.toasts.showToast(projectTexts::text(
      "toastDeviceNoSdCard", QStringLiteral("No storage is detected, please check if the device "
                                            "has inserted the storage device.")));
  co_return false;
}

QString ProjectOperations::getProjectName(const QString& projectId) const {
  const auto store = deps.store();
  if (!store) return {};
  const auto found = store->query<Project>({StoreFilter{
      .field = QStringLiteral("projectId"), .op = FilterOp::equal, .value = projectId}});
  if (!found || found->empty()) return {};
  return projectTexts::cardTitle(found->front().projectId(), found->front().name());
}

// The query narrows by phone and the ids are matched in memory, so the result follows the query's
// order, not that of projectIds. Ids without a record are dropped: for A and B with only B stored,
// just B comes back.
std::vector<Project> ProjectOperations::accountRecords(const QStringList& projectIds) const {
  const auto store = deps.store();
  if (!store) return {};
  const auto found = store->query<Project>({StoreFilter{
      .field = QStringLiteral("userPhone"), .op = FilterOp::equal, .value = deps.userPhone()}});
  if (!found) return {};
  std::vector<Project> records;
  for (const Project& project : *found) {
    if (projectIds.contains(project.projectId())) records.push_back(project);
  }
  return records;
}

// Comes before each downloader call, so that it gets the scanner and account of that moment. Does
// nothing without a scanner.
void ProjectOperations::prepareDownloader() const {
  const SlamDevicePtr device = deps.currentDevice();
  if (device) deps.downloader.init(DownloadScanner::of(*device), deps.userPhone());
}

// A scanner is optional here: without one the storage check is skipped and the dialog has no check
// box. With one whose storage isn't ready, no dialog opens.
OwnedTask<> ProjectOperations::deleteProject(QStringList projectIds, ProjectCompletion completion) {
  const SlamDevicePtr device = deps.currentDevice();
  if (device) {
    const bool ready = co_await checkSdCard();
    if (!ready) co_return;
  }
  const QString label = projectIds.size() == 1
                            ? getProjectName(projectIds.front())
                            : QString::number(projectIds.size()) + QStringLiteral("个");
  const QString title = F::title();
  // The fallback takes the label as %1 and the title as %2, while the arguments for the keyed text
  // start with the title.
  const QString question = projectTexts::text(
      "projectListProjectToDeleteFromPhone",
      QStringLiteral("Project record %1 will be removed from %2, continue the operation?")
          .arg(label, title),
      {title, label});
  std::optional<QString> modelName;
  if (device) modelName = getSlamDeviceName(*device);
  // Only one delete dialog is open at a time. Closing after the co_await also covers a dialog that
  // another call opened during the storage check.
  closeDelete();
  auto* opened = new DeleteProjectDialog(
      question, modelName,
      [this, projectIds, completion](bool fromScanner) {
        // The dialog stays open while the deletion runs, so a quick second tap has to be stopped
        // here.
        if (!deps.throttle.accept(QStringLiteral("deleteProject"), deleteThrottle)) return;
        detach(confirmDelete(projectIds, fromScanner, completion));
      },
      this);
  QQmlEngine::setObjectOwnership(opened, QQmlEngine::CppOwnership);
  connect(opened, &DeleteProjectDialog::closeRequested, this, &ProjectOperations::closeDelete);
  State next = state;
  next.deleting = opened;
  setState(std::move(next));
}

OwnedTask<> ProjectOperations::confirmDelete(QStringList projectIds, bool fromScanner,
                                             ProjectCompletion completion) {
  std::vector<Project> records = accountRecords(projectIds);
  if (records.empty()) co_return;
  if (!fromScanner) {
    co_await deleteFromPhone(std::move(records), std::move(completion));
    co_return;
  }
  // Checked again, as the scanner or its storage may have changed while the dialog was open.
  const bool ready = co_await checkSdCard();
  if (!ready) co_return;
  prepareDownloader();
  std::optional<std::vector<Project>> deleted;
  QStringList failed;
  bool allFailed = false;
  // The callbacks write to locals by reference, which holds because this coroutine's frame lives
  // on while it awaits. The first reports total failure, the second what went and what failed.
  co_await deps.downloader.deleteProjects(
      records,
      [&](const QStringList& names) {
        failed = names;
        allFailed = true;
      },
      [&](const std::vector<Project>& gone, const QStringList& names) {
        deleted = gone;
        failed = names;
      });
  // Nothing went from the scanner, so the phone's records are left alone as well.
  if (allFailed) {
    closeDelete();
    deps.toasts.showToast(listText(failed), ToastLength::long_);
    LogUtils::e(QStringLiteral("ProjectList"), QStringLiteral("deleteFromSlamSdCard"),
                QStringLiteral("Failed: ") + listText(failed));
    co_return;
  }
  QStringList lines;
  for (const Project& project : *deleted) {
    lines << QStringLiteral("name: ") + project.name().value_or(QString()) +
                 QStringLiteral(", projectId: ") + project.projectId();
  }
  LogUtils::i(QStringLiteral("ProjectDownloader"), QStringLiteral("deleteFromSlamSdCard"),
              QStringLiteral("Success: ") + lines.join('\n') + QStringLiteral("}"));
  LogUtils::i(QStringLiteral("ProjectDownloader"), QStringLiteral("deleteFromSlamSdCard"),
              QStringLiteral("Deleting from app..."));
  // Only the records whose folders went; the others stay as they were.
  if (!failed.isEmpty()) deps.toasts.showToast(listText(failed), ToastLength::long_);
  co_await deleteFromPhone(std::move(*deleted), std::move(completion));
}

OwnedTask<> ProjectOperations::deleteFromPhone(std::vector<Project> records,
                                               ProjectCompletion completion) {
  const auto store = deps.store();
  if (!store) co_return;
  // The loop marks copies, so records itself stays unmarked; only its ids are used further down.
  // The first put that fails ends the loop, and its error is the lambda's result.
  const auto written = store->write([&records](StoreWriter& writer) -> StoreResult<void> {
    for (Project project : records) {
      project.setIsDeleted(true);
      if (auto put = writer.put(project); !put) return put;
    }
    return {};
  });
  if (!written) {
    LogUtils::e(QStringLiteral("ProjectList"), QStringLiteral("deleteFromPhone"),
                written.error().detail);
    deps.toasts.showToast(
        projectTexts::text("operationFailed", QStringLiteral("Operation failed!")));
    co_return;
  }
  // Built only after the write succeeded, so a failed write queues no cloud deletion. The
  // operations share one UTC time.
  std::vector<ProjectSyncOperation> operations;
  QStringList forms;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  for (const Project& project : records) {
    operations.push_back(ProjectSyncOperation::deletion(project.projectId(), now));
    forms << operations.back().toString();
  }
  LogUtils::i(QStringLiteral("ProjectList"), QStringLiteral("deleteFromPhone"),
              forms.join(QStringLiteral(",\n")));
  co_await deps.syncHelper.setLocalOperation(std::move(operations));
  // The completion may take the operations' page away.
  const OwnerLife life = this->life();
  if (completion) completion();
  if (life.alive()) closeDelete();
}

OwnedTask<> ProjectOperations::editProject(Project summary, ProjectCompletion completion) {
  const bool ready = co_await checkSdCard();
  if (!ready) co_return;
  closeRename();
  const QString projectId = summary.projectId();
  auto* opened = new RenameProjectDialog(
      summary.name().value_or(QString()),
      [this, projectId, completion](QString typed) { rename(projectId, typed, completion); }, this);
  QQmlEngine::setObjectOwnership(opened, QQmlEngine::CppOwnership);
  connect(opened, &RenameProjectDialog::closeRequested, this, &ProjectOperations::closeRename);
  State next = state;
  next.renaming = opened;
  setState(std::move(next));
}

// The scanner renames first; the record changes only in the success callback, and a failure just
// shows its message.
void ProjectOperations::rename(const QString& projectId, const QString& typed,
                               ProjectCompletion completion) {
  const auto store = deps.store();
  if (!store) return;
  std::optional<Project> record;
  for (const Project& project : accountRecords({projectId})) {
    record = project;
    break;
  }
  const QString newName = typed.trimmed();
  // For a record named "Hall", typing " Hall " trims to the same name and ends here without asking
  // the scanner.
  if (!record || record->name() == newName) return;
  prepareDownloader();
  // The scanner may answer after the screen went: the record is still renamed then.
  ToastService& toasts = deps.toasts;
  // The callbacks get the services and the store getter directly, not through this object, which
  // may be gone by then. The services must outlive the request.
  ProjectSyncHelper& sync = deps.syncHelper;
  const auto storeOf = deps.store;
  detach(deps.downloader.updateProjectName(
      *record, newName,
      [&toasts](const QString& failure) { toasts.showToast(failure, ToastLength::long_); },
      [storeOf, &sync, record = *record, newName, life = life(), completion]() {
        const auto current = storeOf();
        if (!current) return;
        // The record as it is now: a sync may have changed it while the scanner renamed.
        std::optional<Project> renamed;
        const auto written = current->write([&](StoreWriter& writer) -> StoreResult<void> {
          // The id alone could match another account's record, so the original record's phone is
          // matched too, whoever is logged in by now.
          auto found = writer.reader().query<Project>(
              {StoreFilter{QStringLiteral("projectId"), FilterOp::equal, record.projectId()},
               StoreFilter{QStringLiteral("userPhone"), FilterOp::equal, record.userPhone()}});
          if (!found) return tl::unexpected(found.error());
          // No match is not an error: the write succeeds with nothing put, and the unset renamed
          // is caught below.
          if (found->empty()) return {};
          renamed = found->front();
          renamed->setName(newName);
          return writer.put(*renamed);
        });
        if (!written) {
          LogUtils::e(QStringLiteral("ProjectList"), QStringLiteral("updateProjectName"),
                      written.error().detail);
          return;
        }
        if (!renamed) {
          LogUtils::e(QStringLiteral("ProjectList"), QStringLiteral("updateProjectName"),
                      record.projectId() + QStringLiteral(": the record is gone"));
          return;
        }
        if (renamed->isUploaded().value_or(false)) {
          detach(sync.setLocalOperation({ProjectSyncOperation::rename(
              renamed->projectId(), newName, QDateTime::currentDateTimeUtc())}));
        }
        // The store and cloud steps above don't need this object; the completion is the screen's
        // and is dropped once the owner has gone.
        if (life.alive() && completion) completion();
      }));
}

void ProjectOperations::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

// Uses deleteLater because this can run inside the dialog's own confirm or closeRequested, which
// must return to a living object. The state is cleared at once, so QML sees null before the
// deletion and a second call finds nothing to close.
void ProjectOperations::closeDelete() {
  if (!state.deleting) return;
  state.deleting->deleteLater();
  State next = state;
  next.deleting = nullptr;
  setState(std::move(next));
}

void ProjectOperations::closeRename() {
  if (!state.renaming) return;
  state.renaming->deleteLater();
  State next = state;
  next.renaming = nullptr;
  setState(std::move(next));
}

}  // namespace veyrun
