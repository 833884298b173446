/*
 * Shows the file tree a project record holds and, when it holds none, fetches one from the cloud
 * and writes it back. The constructor publishes the stored tree; a press then runs through
 * getProjectFileList, refreshOnce and toRefresh to storeTree, which saves the answer before the
 * view gets it. State is replaced as a whole through setState, which signals only a real change. A
 * run number and a cancel token keep an overtaken fetch from disturbing a later one.
 */
#include "ui/projectDetail/ProjectFileListController.h"

#include <QJsonDocument>
#include <QPointer>

#include "api/ApiAirport.h"
#include "app/Messages.h"
#include "common/database/ObjectStore.h"
#include "model/project/ProjectFile.h"
#include "slam/controllers/ConnectionController.h"
#include "utils/Detached.h"
#include "utils/FormatterUtil.h"
#include "utils/WholeNumber.h"
#include "utils/log/LogUtils.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

const QString listTag = QStringLiteral("ProjectFileListController");

// The stored tree; anything but a JSON list shows as no tree.
QJsonArray storedTreeOf(const Project& project) {
  if (!project.fileList() || project.fileList()->isEmpty()) return {};
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(project.fileList()->toUtf8(), &error);
  // An object such as {"a":1} parses without error, so the array test is needed besides the error
  // test.
  if (error.error != QJsonParseError::NoError || !document.isArray()) {
    LogUtils::e(listTag, QStringLiteral("fileList"),
                QStringLiteral("Project %1: the stored file tree is no JSON list")
                    .arg(project.projectId()));
    return {};
  }
  return document.array();
}

// An integral JSON number, as the cloud writes counts.
std::optional<qint64> wholeNumberOf(const QVariant& value) {
  // A missing or null count reads as 0. A value of another type, such as the string "12", gives no
  // number, and storeTree then refuses the whole answer.
  if (!value.isValid() || value.isNull()) return 0;
  const int type = value.typeId();
  if (type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::UInt &&
      type != QMetaType::ULongLong && type != QMetaType::Double) {
    return std::nullopt;
  }
  return wholeNumber<qint64>(value.toDouble());
}

}  // namespace

ProjectFileListController::ProjectFileListController(Project project, ProjectFileListDeps given,
                                                     QObject* parent)
    : QObject(parent), record(std::move(project)), deps(std::move(given)) {
  indicatorTimer.setSingleShot(true);
  connect(&indicatorTimer, &QTimer::timeout, this, [this] { setRefreshing(false); });
  updateFileListResult(storedTreeOf(record));
}

ProjectFileListController::~ProjectFileListController() {
  // A request still running must not write into a controller that is gone.
  if (cancelToken) cancelToken->cancel(QStringLiteral("User cancel"));
}

QString ProjectFileListController::sizeText() const {
  return FormatterUtil::formatBytes(double(state.result.size), 2);
}

void ProjectFileListController::onInit() {
  getProjectFileList();
}

void ProjectFileListController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

void ProjectFileListController::setRefreshing(bool next) {
  State changed = state;
  changed.refreshing = next;
  setState(std::move(changed));
}

void ProjectFileListController::updateFileListResult(const QJsonArray& list) {
  // The tiles are filled before stateChanged goes out, so a view that reacts to hasFiles finds the
  // rows in place.
  tileModel.setEntries(list);
  State next = state;
  next.result = FileListResult{
      .size = record.size().value_or(0), .fileNum = record.fileNum().value_or(0), .fileList = list};
  setState(std::move(next));
}

void ProjectFileListController::getProjectFileList() {
  if (hasFiles()) {
    // The state has already flipped when it is tested below: a first press starts the timer, and a
    // press during the turn stops both at once.
    setRefreshing(!state.refreshing);
    if (state.refreshing) {
      indicatorTimer.start(deps.shownTreeIndication);
    } else {
      indicatorTimer.stop();
    }
    return;
  }
  if (state.refreshing) {
    toCancelRefresh();
    // The cancelled fetch may end after a third press has begun another. With runs 1, 2 and 3, the
    // first one compares 1 with 3 and leaves the new indicator turning.
    ++refreshRun;
    setRefreshing(false);
    return;
  }
  setRefreshing(true);
  detach(refreshOnce());
}

OwnedTask<> ProjectFileListController::refreshOnce() {
  const int run = ++refreshRun;
  co_await toRefresh();
  // A later press owns the indicator now.
  if (run == refreshRun) setRefreshing(false);
}

void ProjectFileListController::toCancelRefresh() {
  if (cancelToken) cancelToken->cancel(QStringLiteral("User cancel"));
}

OwnedTask<> ProjectFileListController::toRefresh() {
  // Only an explicit false skips the fetch; a record without the flag still asks the cloud.
  if (record.isUploaded() == false) {
    LogUtils::i(listTag, QStringLiteral("toRefresh"),
                QStringLiteral("Project ") + record.projectId() +
                    QStringLiteral(" not uploaded. No need refresh"));
    co_return;
  }
  const bool online = co_await deps.connection.getOnline();
  if (!online) {
    deps.toasts.showToast(
        Messages::text(QStringLiteral("toastCheckDeviceOnlineNoNetWork"),
                       QStringLiteral("No network. Please check your network status.")));
    co_return;
  }
  const CancelToken token;
  cancelToken = token;
  const api::ResultData answer =
      co_await api::AirportApi::getSlamProjectDetail(record.projectId(), token);
  // Tested before anything is stored or logged, so a cancelled request neither changes the record
  // nor counts as an error.
  if (token.isCancelled()) co_return;
  if (!answer.isSuccess || !storeTree(answer.data)) {
    LogUtils::e(listTag, QStringLiteral("toRefresh"),
                QStringLiteral("Project %1: no file tree in the answer (code %2)")
                    .arg(record.projectId())
                    .arg(answer.code));
  }
}

bool ProjectFileListController::storeTree(const QVariant& body) {
  const QVariantMap data = body.toMap().value(QStringLiteral("data")).toMap();
  const QVariant list = data.value(QStringLiteral("file_list"));
  if (list.typeId() != QMetaType::QVariantList) return false;
  const QJsonArray tree = QJsonArray::fromVariantList(list.toList());
  // A broken entry would break the record's later uploads, so the whole tree is refused.
  if (!ProjectFile::isTree(tree)) return false;
  const std::optional<qint64> fileNum = wholeNumberOf(data.value(QStringLiteral("file_num")));
  if (!fileNum) return false;
  const std::shared_ptr<ObjectStore> store = deps.store ? deps.store() : nullptr;
  if (!store) return false;
  const QString treeText = QString::fromUtf8(QJsonDocument(tree).toJson(QJsonDocument::Compact));
  std::optional<Project> stored;
  const auto written = store->write([&](StoreWriter& writer) -> StoreResult<void> {
    // The record is read again inside the write, so changes made since this controller was created
    // survive; just the tree and its count are replaced. If the store no longer has the record,
    // this controller's copy is written.
    auto found = writer.reader().find<Project>(record.id());
    if (!found) return tl::unexpected(found.error());
    Project next = found->value_or(record);
    next.setFileList(treeText);
    next.setFileNum(*fileNum);
    auto put = writer.put(next);
    if (!put) return put;
    // Set only after the put went through, so a failed write leaves `record` and the view as they
    // were.
    stored = next;
    return {};
  });
  if (!written || !stored) return false;
  // Must come before the update below, which takes size and file count from `record`.
  record = *stored;
  updateFileListResult(tree);
  return true;
}

}  // namespace veyrun
