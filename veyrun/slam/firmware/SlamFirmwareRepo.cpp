/*
 * Keeps one package tool per firmware family of the known scanners, refreshes their releases from
 * the cloud, and turns the result into a prepare state and dialogs. An update runs from
 * updateLatest() through updateAll() to one query per family; the answer goes to the family's tool
 * and to the store, and then the tools are asked whether an upgrade is needed. setPrepareState()
 * is the hub: its signal opens the download prompt when the state becomes prepareNeeded. The
 * loading state doubles as a lock that keeps a second check out. Coroutines that use the
 * repository after a wait hold a QPointer to it and test that first.
 */
#include "slam/firmware/SlamFirmwareRepo.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include "app/Messages.h"
#include "slam/controllers/CloudHttpClient.h"
#include "slam/firmware/FirmwareCloud.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/dialog/TimerSource.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {

namespace {

const QString firmwareManagerTag = QStringLiteral("SlamManager");
const QString cloudTag = QStringLiteral("SlamFirmwareController");

// A local static is built on first use, so the holder is ready whatever the order in which other
// globals are initialized.
std::unique_ptr<SlamFirmwareRepo>& installedRepo() {
  static std::unique_ptr<SlamFirmwareRepo> repository;
  return repository;
}

QString firmwareText(const char* key, const char* english) {
  return Messages::text(QString::fromLatin1(key), QString::fromUtf8(english));
}

QString firmwareTextWith(const char* key, const char* english, const QString& argument) {
  return Messages::text(QString::fromLatin1(key), QString::fromUtf8(english), {argument});
}

// fromVariant() makes a document from maps and lists only. A bare string or number gives a null
// document and is logged through toString().
QString releaseJsonText(const QVariant& value) {
  if (value.isNull()) return QStringLiteral("null");
  const auto document = QJsonDocument::fromVariant(value);
  if (document.isNull()) return value.toString();
  return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

QString lookupOperation() {
  return QStringLiteral("getFirmwareVersion");
}

QString lookupFailure(const QString& error) {
  return QStringLiteral("获取最新固件失败, ") + error;
}

// The same version_int goes out for every family, so the request says nothing about the release
// already stored.
QVariantMap lookupParams(const QString& category) {
  return QVariantMap{{QStringLiteral("category"), category}, {QStringLiteral("version_int"), 1}};
}

// The cloud's answer: a release, the cloud's word that there is none ("data" null in a
// successful answer), or a failure of any other kind.
FirmwareLookup readLookup(const QString& category, const CloudReply& reply) {
  // A reply that is not a map becomes an empty map here. It then has no "data" member and ends as
  // a failure, not as "no release".
  const QVariantMap body = reply.data.toMap();
  const bool hasMember = body.contains(QStringLiteral("data"));
  const QVariant data = body.value(QStringLiteral("data"));
  if (reply.isSuccess && hasMember && !data.isNull()) {
    // Logged before the data is parsed, so the raw answer is in the log even when parsing then
    // fails.
    LogUtils::i(cloudTag, lookupOperation(),
                category + QStringLiteral(" 获取最新固件成功, ") + releaseJsonText(data));
    // Data of another type, such as a list or a text, counts as failed, which leaves the stored
    // release alone.
    if (data.typeId() != QMetaType::QVariantMap) {
      LogUtils::e(cloudTag, lookupOperation(), lookupFailure(QStringLiteral("data is no object")));
      return {};
    }
    const auto release = SoftwareVersion::fromApiData(QJsonObject::fromVariantMap(data.toMap()));
    if (!release) {
      LogUtils::e(cloudTag, lookupOperation(), lookupFailure(release.error().detail));
      return {};
    }
    LogUtils::i(
        cloudTag, lookupOperation(),
        category + QStringLiteral("  固件") + QString::number(release->version) +
            QStringLiteral(", 强制升级:") +
            (release->isForce ? QStringLiteral("true") : QStringLiteral("false")) +
            QStringLiteral(", softwareVersion: ") +
            QString::fromUtf8(QJsonDocument(release->toMap()).toJson(QJsonDocument::Compact)));
    return FirmwareLookup{.outcome = FirmwareLookup::Outcome::release, .release = *release};
  }
  // The body's own "msg" wins; the reply's message is used only when the body has none.
  const QString why = body.value(QStringLiteral("msg"), reply.message).toString();
  LogUtils::e(
      cloudTag, lookupOperation(),
      QStringLiteral("获取最新固件失败,") + why + QStringLiteral(", ") + releaseJsonText(data));
  // Data is null or the call failed at this point. A successful {"data": null} gives noRelease,
  // while a successful {} has no member and falls through to the default outcome, failed. The
  // difference matters because noRelease deletes the stored entry.
  if (reply.isSuccess && hasMember) {
    return FirmwareLookup{.outcome = FirmwareLookup::Outcome::noRelease, .release = {}};
  }
  return {};
}

// The pointer is taken by value, so the coroutine keeps its own guard while the caller's callback
// returns. The tool is not touched after the wait.
QCoro::Task<> refreshState(QPointer<FirmwareTool> tool) {
  if (!tool) co_return;
  const bool downloaded = co_await tool->getDownloadState();
  Q_UNUSED(downloaded);
}

}  // namespace

QString prepareStateName(FirmwarePrepareState state) {
  switch (state) {
    case FirmwarePrepareState::isReady:
      return QStringLiteral("isReady");
    case FirmwarePrepareState::loading:
      return QStringLiteral("loading");
    case FirmwarePrepareState::prepareNeeded:
      return QStringLiteral("prepareNeeded");
    case FirmwarePrepareState::downloading:
      return QStringLiteral("downloading");
  }
  return {};
}

// Bases are built before members, so deps.clock is read before the parameter is moved away. In the
// constructor body the name deps means the moved-from parameter, so work that needs it belongs in
// methods, which see the member.
SlamFirmwareRepo::SlamFirmwareRepo(SlamFirmwareRepoDeps deps, const SlamDeviceList& known,
                                   QObject* parent)
    : QObject(parent),
      FrequencyControlledUpdater(std::chrono::milliseconds(updateFrequency), deps.clock),
      deps(std::move(deps)) {
  // Connected before setFirmwareMap() runs, because that starts checks at once and their
  // prepareNeeded must find a listener.
  connect(this, &SlamFirmwareRepo::prepareStateChanged, this, [this](FirmwarePrepareState state) {
    if (state == FirmwarePrepareState::prepareNeeded) showPrepareDialog();
  });
  updateDeviceTypes(known);
  // Stored releases go first. setFirmwareMap() gives an empty release to families still without a
  // tool, and setVersionByStore() passes over families that have one.
  setVersionByStore();
  setFirmwareMap();
}

SlamFirmwareRepo::~SlamFirmwareRepo() = default;

SlamFirmwareRepo& SlamFirmwareRepo::instance() {
  if (!installedRepo()) qFatal("SlamFirmwareRepo::instance() before install()");
  return *installedRepo();
}

SlamFirmwareRepo* SlamFirmwareRepo::installed() {
  return installedRepo().get();
}

// Replaces and destroys an earlier repository. Passing null leaves installed() returning null and
// makes instance() abort again.
void SlamFirmwareRepo::install(std::unique_ptr<SlamFirmwareRepo> repository) {
  installedRepo() = std::move(repository);
}

void SlamFirmwareRepo::setKnownDevices(const SlamDeviceList& known) {
  updateDeviceTypes(known);
  setVersionByStore();
  // A new family's release is asked for at the next update, however recent the last one.
  if (setFirmwareMap()) markNeedUpdate();
}

// The pointers are borrowed. Each tool sits in its own allocation, so they stay valid when the
// list grows, until the repository goes.
std::vector<FirmwareTool*> SlamFirmwareRepo::firmwareTools() const {
  std::vector<FirmwareTool*> all;
  for (const auto& [type, owned] : tools) all.push_back(owned.get());
  return all;
}

FirmwareTool* SlamFirmwareRepo::tool(SlamFirmwareType type) const {
  for (const auto& [family, owned] : tools) {
    if (family == type) return owned.get();
  }
  return nullptr;
}

void SlamFirmwareRepo::setPrepareState(FirmwarePrepareState state) {
  // Set before the signal, since directly connected slots run inside the emit and may read the
  // state. The prompt for prepareNeeded is thus requested before this method returns.
  prepare = state;
  emit prepareStateChanged(state);
}

void SlamFirmwareRepo::updateDeviceTypes(const SlamDeviceList& known) {
  // Only the family list starts over. Tools of families that are no longer known stay, so a later
  // return finds them again.
  families.clear();
  for (const auto& device : known) {
    if (!device) continue;
    const auto type = getSlamFirmwareType(*device);
    // Keeps one entry per family in order of first appearance: quillon, pellar, quillon gives
    // quillon, pellar.
    if (std::find(families.begin(), families.end(), type) == families.end()) {
      families.push_back(type);
    }
  }
}

FirmwareTool& SlamFirmwareRepo::addTool(SlamFirmwareType type, SoftwareVersion release) {
  auto owned =
      std::make_unique<FirmwareTool>(type, std::move(release),
                                     FirmwareToolDeps{
                                         .toasts = deps.toasts,
                                         .keepAwake = deps.keepAwake,
                                         .dialogs = deps.dialogLayer,
                                         .documents = deps.documents,
                                         .heldPackageNames = [this] { return heldPackageNames(); },
                                         .timeouts = deps.timeouts,
                                     });
  // Taken before the move. Moving the unique_ptr passes on ownership but leaves the tool at the
  // same address.
  FirmwareTool& added = *owned;
  tools.emplace_back(type, std::move(owned));
  // Sent after the tool is in the list, so a listener that calls firmwareTools() sees it.
  emit toolsChanged();
  return added;
}

void SlamFirmwareRepo::setVersionByStore() {
  for (const auto type : families) {
    if (tool(type)) continue;
    if (auto stored = deps.store.getSoftwareVersion(type)) addTool(type, std::move(*stored));
  }
}

// Counts only families that had neither a tool nor a stored release, since setVersionByStore()
// runs before it.
bool SlamFirmwareRepo::setFirmwareMap() {
  bool added = false;
  for (const auto type : families) {
    if (tool(type)) continue;
    addTool(type, SoftwareVersion::empty());
    added = true;
    // The pointer is passed as an argument, not captured. The lambda object dies at the end of
    // this statement, while its arguments are copied into the coroutine and last through the wait.
    detach([](QPointer<SlamFirmwareRepo> self) -> QCoro::Task<> {
      if (!self) co_return;
      const auto state = co_await self->checkFirmwarePrepareState();
      Q_UNUSED(state);
    }(this));
  }
  return added;
}

// Covers the tools of all families, so one tool learns of the packages held by the others as well
// as its own. Tools without a file name add nothing.
QStringList SlamFirmwareRepo::heldPackageNames() const {
  QStringList names;
  for (const auto& [type, owned] : tools) {
    if (auto name = owned->downloadFileName()) names << *name;
  }
  return names;
}

QCoro::Task<FirmwarePrepareState> SlamFirmwareRepo::checkFirmwarePrepareState() {
  // A running check or updateLatest() holds this state, and a second caller gets it back without
  // waiting for the result.
  if (prepare == FirmwarePrepareState::loading) {
    LogUtils::i(firmwareManagerTag, QStringLiteral("checkFirmwareStatus"),
                QStringLiteral("正在加载firmwareTool，跳过本次固件检查"));
    co_return prepare;
  }
  const auto all = firmwareTools();
  // The tools themselves are asked, so a running download is noticed even if the state says
  // something else.
  if (std::any_of(all.begin(), all.end(), [](FirmwareTool* t) { return t->isDownloading(); })) {
    setPrepareState(FirmwarePrepareState::downloading);
    LogUtils::i(firmwareManagerTag, QStringLiteral("checkFirmwareStatus"),
                QStringLiteral("有固件正在下载中，跳过本次固件检查"));
    co_return prepare;
  }
  QPointer<SlamFirmwareRepo> self(this);
  setPrepareState(FirmwarePrepareState::loading);
  const bool needed = co_await isSomeUpgradeNeeded();
  // The members are gone with the repository, so a fixed value is returned instead of reading
  // prepare.
  if (!self) co_return FirmwarePrepareState::isReady;
  setPrepareState(needed ? FirmwarePrepareState::prepareNeeded : FirmwarePrepareState::isReady);
  LogUtils::i(firmwareManagerTag, QStringLiteral("status"),
              QStringLiteral("固件准备状态：") + prepareStateName(prepare));
  co_return prepare;
}

QCoro::Task<bool> SlamFirmwareRepo::isSomeUpgradeNeeded() {
  std::vector<QCoro::Task<bool>> checks;
  // Tasks start at once: every family's folder walk runs side by side.
  for (FirmwareTool* each : firmwareTools()) checks.push_back(each->isUpgradeNeeded());
  // Each started check is awaited, also after one has said yes. The wait stands before the || so
  // that it cannot be skipped: false, true, false gives true after three waits. With no tools the
  // answer is false.
  bool any = false;
  for (auto& check : checks) {
    const bool needed = co_await std::move(check);
    any = any || needed;
  }
  co_return any;
}

void SlamFirmwareRepo::showPrepareDialog() {
  // Set by the cancel handler of either prompt and not cleared again, so one "Ignore" silences
  // both prompts for the life of this repository.
  if (ignored) return;
  QPointer<SlamFirmwareRepo> self(this);
  BaseDialogOptions options;
  options.title = firmwareText("firmwareUpgradeTitle", "Firmware");
  options.content =
      firmwareText("firmwareUpgradeDeviceNeeded",
                   "The firmware of this device needs to be upgraded. Please connect to "
                   "device's wifi to continue the upgrade");
  options.confirmText = firmwareText("confirm", "Confirm");
  options.cancelText = firmwareText("ignore", "Ignore");
  // The dialog may outlast the repository. It still closes then, and only the navigation is left
  // out.
  options.onConfirm = [self](BaseDialog& dialog) {
    dialog.close();
    if (self && self->deps.pushNamed) self->deps.pushNamed(QStringLiteral("/slamFirmware"), {});
  };
  options.onCancel = [self](BaseDialog& dialog) {
    if (self) self->ignored = true;
    dialog.close();
  };
  deps.dialogs.showBaseDialog(DialogType::firmwareUpdateDownloadNeed, std::move(options));
}

QCoro::Task<> SlamFirmwareRepo::checkDeviceUpgradeStatus() {
  if (!current || ignored) {
    LogUtils::i(firmwareManagerTag, QStringLiteral("checkFirmwareUpgradeNeeded"),
                (current ? QString() : QStringLiteral("设备未连接")) +
                    (ignored ? QStringLiteral("已忽略设备固件升级") : QString()));
    co_return;
  }
  // A copy, so that a setCurrentDevice() during the waits does not change which scanner is being
  // asked.
  const SlamDevicePtr device = current;
  QPointer<FirmwareTool> family = tool(getSlamFirmwareType(*device));
  if (!family) co_return;
  QPointer<SlamFirmwareRepo> self(this);
  const auto scannerNeeds = co_await device->isUpgradeNeeded();
  // No answer from the scanner is treated like "no upgrade needed", so no prompt appears.
  if (!self || !family || !scannerNeeds || !*scannerNeeds) co_return;
  // The scanner needs the upgrade; this second question, put to the package tool, only selects the
  // prompt's text and whether confirming leads on to the upgrade route.
  const bool packageMissing = co_await family->isUpgradeNeeded();
  if (!self || !family) co_return;
  showUpgradePrompt(packageMissing, family->softwareVersion().isForce);
}

void SlamFirmwareRepo::showUpgradePrompt(bool packageMissing, bool isForce) {
  QPointer<SlamFirmwareRepo> self(this);
  SimpleDialogOptions options;
  options.title = firmwareText("firmwareUpgradeTitle", "Firmware");
  // A forced release offers no cancel button, which is the way to set ignored from this prompt.
  options.showCancel = !isForce;
  options.cancelText = firmwareText("ignore", "Ignore");
  options.onCancel = [self](BaseDialog&) {
    if (self) self->ignored = true;
  };
  // The download has to come first here and needs another network than the scanner's wifi, so
  // confirming opens no route.
  if (packageMissing) {
    options.content = firmwareTextWith("firmwareUpgradeDeviceAndDownloadNeeded",
                                       "The firmware of this device needs to be upgraded. Please "
                                       "disconnect the device's wifi and download the new firmware",
                                       QStringLiteral("SLAM"));
  } else {
    options.content =
        firmwareText("firmwareUpgradeDeviceNeeded",
                     "The firmware of this device needs to be upgraded. Please connect "
                     "to device's wifi to continue the upgrade");
    options.onConfirm = [self](BaseDialog&) {
      if (!self) return;
      (void)self->deps.timers.startSingleShot(self->deps.upgradeRouteDelay, [self] {
        // Tested again because the repository may go during the delay, 100 ms unless the deps say
        // otherwise.
        if (!self) return;
        qInfo().noquote() << "to upgrade";
        if (self->deps.pushNamed) {
          // The scanner is read when the timer fires, not when the prompt was built. The route
          // gets a bare pointer without ownership.
          self->deps.pushNamed(QStringLiteral("/upgrade"),
                               QVariant::fromValue<QObject*>(self->current.get()));
        }
      });
    };
  }
  deps.dialogs.showSimpleDialog(DialogType::firmwareUpdateDevice, std::move(options));
}

QCoro::Task<> SlamFirmwareRepo::performUpdate() {
  co_await updateLatest();
}

QCoro::Task<> SlamFirmwareRepo::updateLatest(bool withCheck) {
  QPointer<SlamFirmwareRepo> self(this);
  const bool online = co_await deps.isOnline();
  // Offline, the update ends before the state is touched, so listeners hear nothing.
  if (!self || !online) co_return;
  if (!withCheck) {
    co_await updateAll();
    co_return;
  }
  // Loading keeps other checks out while the releases change. The old state must return before the
  // check below, which would otherwise see loading and leave at once. From isReady the states run
  // loading, isReady, loading, then the result.
  const FirmwarePrepareState remembered = prepare;
  setPrepareState(FirmwarePrepareState::loading);
  co_await updateAll();
  if (!self) co_return;
  setPrepareState(remembered);
  const auto state = co_await checkFirmwarePrepareState();
  Q_UNUSED(state);
}

QCoro::Task<> SlamFirmwareRepo::updateAll() {
  // The loop below walks a copy of the families, because a query runs as soon as it is made and
  // the member list may be rebuilt meanwhile. After the first wait only locals are used, so no
  // guard is needed.
  std::vector<QCoro::Task<>> queries;
  // Tasks start at once: every family is asked side by side.
  for (const auto type : std::vector<SlamFirmwareType>(families)) {
    queries.push_back(updateSlamFirmwareVersion(type));
  }
  for (auto& query : queries) co_await std::move(query);
}

QCoro::Task<> SlamFirmwareRepo::updateSlamFirmwareVersion(SlamFirmwareType type) {
  QPointer<SlamFirmwareRepo> self(this);
  // Lives in the coroutine's frame, so the hold spans the look-up and the update of tool and
  // store.
  FirmwareTool::LoadingHold loading;
  if (auto* family = tool(type)) loading = family->holdLoading();
  const FirmwareLookup lookup = co_await getSlamFirmwareVersion(type);
  if (!self) co_return;
  // Looked up anew after the wait instead of keeping the earlier pointer across it.
  auto* family = tool(type);
  if (lookup.release && family) family->setVersion(*lookup.release);
  // An outage keeps the stored release; only the cloud's "no release" removes it.
  if (lookup.outcome == FirmwareLookup::Outcome::release) {
    deps.store.setSoftwareVersion(type, lookup.release);
  } else if (lookup.outcome == FirmwareLookup::Outcome::noRelease) {
    // Only the stored entry goes; the tool keeps its release for this run. At the next start the
    // family finds nothing stored and begins with an empty release.
    deps.store.setSoftwareVersion(type, std::nullopt);
  }
}

QCoro::Task<FirmwareLookup> SlamFirmwareRepo::getSlamFirmwareVersion(SlamFirmwareType type) {
  QPointer<SlamFirmwareRepo> self(this);
  const bool online = co_await deps.isOnline();
  // Being offline counts as failed, so the caller leaves the stored release in place.
  if (!self || !online) co_return FirmwareLookup{};
  const QString category = firmwareCategory(type);
  std::optional<CloudReply> reply;
  QString error;
  // An exception becomes a logged failure. Without this it would pass through updateAll() and end
  // the whole update before the state is restored.
  try {
    reply = co_await getUpdate(deps.cloud, lookupParams(category));
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  if (!reply) {
    LogUtils::e(cloudTag, lookupOperation(), lookupFailure(error));
    co_return FirmwareLookup{};
  }
  co_return readLookup(category, *reply);
}

QCoro::Task<> SlamFirmwareRepo::startDownload(FirmwareTool* target) {
  QPointer<SlamFirmwareRepo> self(this);
  // Guarded before the first wait, since the raw pointer could dangle after it.
  QPointer<FirmwareTool> tool(target);
  const bool online = co_await deps.isOnline();
  if (!self || !tool) co_return;
  // The user asked for this download, so being offline is told with a toast, unlike in the silent
  // periodic update.
  if (!online) {
    deps.toasts.showToast(firmwareText("toastCheckDeviceOnlineNoNetWork",
                                       "No network. Please check your network status."));
    co_return;
  }
  // Queued, so this part runs from the event loop. With the repository as context, Qt drops the
  // call if the repository is destroyed first.
  QMetaObject::invokeMethod(
      this,
      [self, tool] {
        // A second tap while the tool checks or downloads changes nothing.
        if (!self || !tool || tool->isLoading() || tool->isDownloading()) return;
        // The callbacks are set before onUpdate() starts, because it runs at once and may finish
        // early. They are stored in the tool and hold it only by QPointer, so it does not own
        // itself.
        tool->onFail = [self, tool] {
          if (!self) return;
          LogUtils::i(firmwareManagerTag, QStringLiteral("checkFirmwareStatus"),
                      QStringLiteral("firmwareTool.onFail, 升级失败"));
          // This also asks for the download prompt again, unless the user has chosen to ignore it.
          self->setPrepareState(FirmwarePrepareState::prepareNeeded);
          detach(refreshState(tool));
          self->deps.dialogs.setHeld(false);
        };
        tool->onSuccess = [self, tool] {
          if (!self) return;
          // Queued so that the dialog opens after the tool's callback has returned. The hold on
          // the dialogs stays until the user confirms this message.
          QMetaObject::invokeMethod(
              self,
              [self] {
                if (!self) return;
                SimpleDialogOptions done;
                done.title = firmwareText("firmwareUpgradeTitle", "Firmware");
                done.content = firmwareTextWith("firmwareUpgradeDownloaded",
                                                "The firmware is downloaded successfully. Please "
                                                "connect to device's wifi to continue the upgrade "
                                                "process.",
                                                QStringLiteral("VEYRUN"));
                done.onConfirm = [self](BaseDialog&) {
                  if (self) self->deps.dialogs.setHeld(false);
                };
                self->deps.dialogs.showSimpleDialog(DialogType::firmwareUpdateDownloaded,
                                                    std::move(done));
              },
              Qt::QueuedConnection);
          detach(refreshState(tool));
        };
        tool->onDismiss = [self] {
          if (!self) return;
          self->setPrepareState(FirmwarePrepareState::prepareNeeded);
          self->deps.dialogs.setHeld(false);
          LogUtils::i(firmwareManagerTag, QStringLiteral("checkFirmwareStatus"),
                      QStringLiteral("firmwareTool.onDismiss"));
        };
        // Held before the check starts: a check that ends at once releases the hold through
        // its dismissal, which must come after it.
        self->setPrepareState(FirmwarePrepareState::downloading);
        self->deps.dialogs.setHeld(true);
        tool->showUpdate();
        detach(tool->onUpdate());
      },
      Qt::QueuedConnection);
}

// An unknown model is answered from the pellar tool. None means that the family has no tool; a
// tool still on its empty release reports that release's version.
std::optional<qint64> SlamFirmwareRepo::latestVersion(SlamDeviceType family) const {
  const auto* found = tool(firmwareTypeOf(family));
  if (!found) return std::nullopt;
  return found->softwareVersion().version;
}

}  // namespace veyrun
