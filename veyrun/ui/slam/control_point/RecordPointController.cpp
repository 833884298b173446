/*
 * Keeps the scanner's record points paired with the coordinates of the project's control-point
 * file and writes edits back. A single-shot timer that arms itself again drives the list reads,
 * while loadGcpData() sets up the helper that the pairing and every save go through. Until that
 * load has finished, lists are not taken over and saves are turned down. Work that waits on the
 * file runs on its own copy of the lease, so that a newer load ends it instead of redirecting it.
 * Table, edit page and configuration all draw on `points` and `state`.
 */
#include "ui/slam/control_point/RecordPointController.h"

#include <algorithm>
#include <utility>

#include <QVariantMap>

#include "app/Messages.h"
#include "slam/models/DeviceState.h"
#include "slam/src/gcp/GcpNumber.h"
#include "ui/slam/control/OrientedFileTarget.h"
#include "ui/slam/control_point/CoordinateAxisNames.h"
#include "ui/slam/control_point/SlamControlPointEditController.h"
#include "utils/CancellableWait.h"
#include "utils/log/LogUtils.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

const QString pointPagesTag = QStringLiteral("SlamControlPointControl");
const QString controllerGone = QStringLiteral("the point pages have gone");

// The points without coordinates, when no file could be paired with them.
std::vector<GcpParameter> listedWithoutCoordinates(const std::vector<SlamRecordPoint>& list) {
  std::vector<GcpParameter> parameters;
  parameters.reserve(list.size());
  for (const SlamRecordPoint& point : list) parameters.push_back({.recordPoint = point});
  return parameters;
}

}  // namespace

RecordPointController::RecordPointController(RecordPointControllerDeps deps, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {}

RecordPointController::~RecordPointController() {
  // The timer goes first, then the waits: its callback holds a bare `this` and would otherwise
  // start another read.
  onClose();
  file.ended.cancel(controllerGone);
  lifetime.cancel(controllerGone);
}

void RecordPointController::onInit() {
  // The list may answer before the file is loaded. Its points are then not taken over, and a later
  // refresh brings them.
  static_cast<void>(getRecordPointList());
  static_cast<void>(loadGcpData());
  scheduleRefresh();
}

void RecordPointController::onClose() {
  // Also makes getRecordPointList() drop an answer that is still on its way, and keeps
  // scheduleRefresh() from arming a new timer.
  closed = true;
  if (refreshTimer) deps.timers.cancel(*std::exchange(refreshTimer, std::nullopt));
}

void RecordPointController::scheduleRefresh() {
  if (closed) return;
  refreshTimer = deps.timers.startSingleShot(deps.refreshInterval, [this] {
    // The handle is spent once the timer fired, so it is emptied before anything could cancel it.
    // The next timer starts without waiting for the read; `refreshing` makes a tick that comes too
    // early do nothing.
    refreshTimer.reset();
    static_cast<void>(refresh());
    scheduleRefresh();
  });
}

OwnedTask<> RecordPointController::refresh() {
  // One read at a time: a slow scanner must not pile up reads.
  if (refreshing) co_return;
  refreshing = true;
  // A copy, because after the wait the controller may be gone and its members must not be touched
  // until this was asked.
  const CancelToken ended = lifetime;
  co_await getRecordPointList();
  if (ended.isCancelled()) co_return;
  refreshing = false;
  State next = state;
  // Read after the list, so it is the device state as it stands once the read is over.
  next.isWorking = deps.device.state == DeviceState::Working;
  setState(std::move(next));
}

void RecordPointController::setState(State next) {
  // Stops equal states here, so that the periodic refresh does not make QML evaluate its bindings
  // again for nothing.
  if (next == state) return;
  state = std::move(next);
  emit changed();
}

OwnedTask<> RecordPointController::getRecordPointList() {
  auto reading = unlessCancelled(lifetime, deps.device.getRecordPointList());
  const auto answer = co_await std::move(reading);
  // An empty `answer` means the wait was cancelled. A read that failed or gave no list is an empty
  // value inside it and goes on below, with the old points kept.
  if (!answer || closed) co_return;
  const auto& list = *answer;
  if (list && *list && loadFinished) {
    if (file.helper) {
      auto paired = file.helper->toGcpParameters(**list);
      // When the helper cannot pair the list, the points still show, only without coordinates.
      points = paired ? std::move(*paired) : listedWithoutCoordinates(**list);
    } else {
      points.clear();
    }
  }
  // Runs after a failed read too: the table then gets the points it already had.
  if (state.table) state.table->updateRows(points);
  emit listUpdated();
}

OwnedTask<> RecordPointController::loadGcpData() {
  // The old token is cancelled before it is replaced; the other way round, nothing could end the
  // waits on the old helper any more. A fresh token follows, as a cancelled one would end the new
  // waits at once.
  file.ended.cancel(QStringLiteral("a newer load of the control-point file"));
  file.helper = std::make_shared<GroundControlPointHelper>(deps.device.ip(), deps.webDav);
  file.ended = CancelToken();
  // Until the new helper has read the file, what it holds is nothing to write back.
  loadFinished = false;
  // This load's own helper and token. A newer load may swap `file` during the waits below, and
  // this one must then see its own token cancelled.
  const FileLease loading = file;
  auto asking = unlessCancelled(loading.ended, deps.device.getCurrentProjectPath());
  const auto answer = co_await std::move(asking);
  // A load that was replaced leaves `loadFinished` alone: the flag now belongs to the newer load.
  if (!answer) co_return;
  const std::optional<QString>& reported = *answer;
  std::optional<OrientedFileTarget> target;
  if (reported) {
    target = OrientedFileTarget::of(*reported);
    if (!target) {
      LogUtils::e(pointPagesTag, QStringLiteral("loadGcpData"),
                  QStringLiteral("refused project path \"%1\"").arg(*reported));
    }
  }
  // No project, or a path that was refused, still counts as loaded, so that lists are taken over
  // from here on. Coordinate type and projection stay as they were.
  if (!target) {
    loadFinished = true;
    co_return;
  }
  auto reading =
      unlessCancelled(loading.ended, loading.helper->loadGcpData(target->folder), loading.helper);
  const std::optional<GcpData> data = co_await std::move(reading);
  if (!data) co_return;
  loadFinished = true;
  State next = state;
  // A type text that is not recognised becomes NEU, not the ENU the state starts with.
  next.coordinateType =
      coordinateSystemTypeFromString(data->coordinateType).value_or(CoordinateSystemType::NEU);
  next.projection = data->projectionName;
  setState(std::move(next));
}

void RecordPointController::setProjectionText(const QString& text) {
  State next = state;
  next.projection = text;
  setState(std::move(next));
}

void RecordPointController::setCoordinateTypeIndex(int index) {
  // There are four types, so 0 to 3 pass, while -1 or 4 is ignored. The cast relies on the enum's
  // values running in the order of coordinateTypes().
  if (index < 0 || index >= coordinateTypes().size()) return;
  State next = state;
  next.coordinateType = static_cast<CoordinateSystemType>(index);
  setState(std::move(next));
}

QStringList RecordPointController::coordinateTypes() {
  QStringList texts;
  // This order is the meaning of coordinateTypeIndex; a type added or moved here must match the
  // enum.
  for (const auto type : {CoordinateSystemType::BLH, CoordinateSystemType::XYZ,
                          CoordinateSystemType::ENU, CoordinateSystemType::NEU}) {
    texts << coordinateSystemTypeText(type);
  }
  return texts;
}

QVariantList RecordPointController::axisNames() const {
  QVariantList axes;
  const QString letters[] = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
  for (int axis = 0; axis < 3; ++axis) {
    axes << QVariantMap{
        {"letter", letters[axis]},
        {"key", coordinateAxisNameKey(state.coordinateType, axis).value_or(QString())}};
  }
  return axes;
}

// Keeps the order of `found`, since pickSuggestion() takes a position in this list as its index.
QStringList RecordPointController::suggestions() const {
  QStringList names;
  for (const ProjText& text : state.found) names << text.name;
  return names;
}

RecordPointList* RecordPointController::openTable() {
  // Deleted later rather than now, because the page may still be using the old table in the
  // current event.
  if (state.table) state.table->deleteLater();
  State next = state;
  next.table = new RecordPointList(
      points, state.isWorking, bound([this](const GcpParameter& point) {
        // A child of this controller, which it also saves through; its page ends it with
        // dispose(). It is initialised before the signal, so the page finds the name already
        // filled in.
        auto* editor = new SlamControlPointEditController(point, *this, this);
        editor->onInit();
        emit editRequested(editor);
      }),
      bound([this](const GcpParameter& point) { showRemoveDialog(point.recordPoint); }), this);
  setState(std::move(next));
  return state.table;
}

void RecordPointController::searchProjection(const QString& text) {
  static_cast<void>(runSearchProjection(text));
}

// Takes the text by value: the coroutine goes on after the caller's reference may have ended.
OwnedTask<> RecordPointController::runSearchProjection(QString text) {
  const auto result = co_await GroundControlPointHelper::getProjCRS(text);
  State next = state;
  // A search that failed empties the suggestions instead of leaving those of an earlier text.
  next.found = result ? *result : std::vector<ProjText>{};
  setState(std::move(next));
}

void RecordPointController::pickSuggestion(int index) {
  if (index < 0 || index >= static_cast<int>(state.found.size())) return;
  // The whole entry is kept, as writeCoordInfo() puts it into the file; the field shows only its
  // name.
  selectedProjection = state.found[static_cast<std::size_t>(index)];
  setProjectionText(selectedProjection->name);
}

void RecordPointController::saveCoordInfo() {
  static_cast<void>(runSaveCoordInfo());
}

OwnedTask<> RecordPointController::runSaveCoordInfo() {
  const CancelToken ended = lifetime;
  const bool ok = co_await writeCoordInfo();
  // Asked before `ok` is used, since both outcomes need the controller: one emits its signal, the
  // other shows a toast.
  if (ended.isCancelled()) co_return;
  if (ok) {
    emit coordInfoSaved();
  } else {
    showToast(QStringLiteral("operationFailed"), QStringLiteral("Operation failed!"));
  }
}

OwnedTask<bool> RecordPointController::writeCoordInfo() {
  // Before the load is finished the helper does not hold the file's content, so an update would
  // have nothing right to build on.
  if (!file.helper || !loadFinished) co_return false;
  GcpUpdate update{.coordinateType = coordinateSystemTypeText(state.coordinateType),
                   .point = std::nullopt,
                   .projection = selectedProjection};
  // Named, so no temporary stands in the co_await expression (GCC 12 destroys those twice).
  auto applying = applyUpdate(file, std::move(update), QStringLiteral("saveCoordInfo"));
  co_return co_await std::move(applying);
}

OwnedTask<bool> RecordPointController::savePoint(GcpParameter parameter) {
  // Refers into the coroutine's own parameter, so it stays valid across the waits below.
  const SlamRecordPoint& point = parameter.recordPoint;
  // `entry` may be used only up to the first co_await: a refresh can replace `points` during the
  // wait and leave the iterator dangling.
  const auto entry = std::find_if(points.begin(), points.end(), [&](const GcpParameter& p) {
    return p.recordPoint.index == point.index;
  });
  // The refresh may have dropped the point meanwhile: nothing is known to write then.
  if (entry == points.end()) {
    LogUtils::e(pointPagesTag, QStringLiteral("handleEditRecordPointName"),
                QStringLiteral("point %1 is no longer listed").arg(point.index));
    co_return false;
  }
  if (!loadFinished) {
    LogUtils::e(pointPagesTag, QStringLiteral("savePoint"),
                QStringLiteral("point %1: the file is still being read").arg(point.index));
    co_return false;
  }
  // The point goes into the file that was loaded when the save began, or nowhere.
  const FileLease writing = file;
  // The scanner is asked first, and only if the name changed. A name it refuses therefore never
  // gets into the file.
  if (entry->recordPoint.name != point.name) {
    auto renaming = unlessCancelled(
        writing.ended, deps.device.setRecordPointName(static_cast<int>(point.index), point.name));
    const auto answer = co_await std::move(renaming);
    if (!answer) co_return false;
    const auto& renamed = *answer;
    // Two ways to fail here: the call gave no answer, or the scanner answered no. Both are logged
    // as refused.
    if (!renamed || !*renamed) {
      LogUtils::e(pointPagesTag, QStringLiteral("handleEditRecordPointName"),
                  QStringLiteral("renaming point %1 refused").arg(point.index));
      co_return false;
    }
  }
  if (!writing.helper) co_return false;
  // A coordinate without a value is written as 0, and a missing time as the word null. With x =
  // 12.5 and no y, the file gets 12.5 and 0.
  GcpPoint written{.index = point.index,
                   .name = point.name,
                   .x = parameter.x.value_or(0),
                   .y = parameter.y.value_or(0),
                   .z = parameter.z.value_or(0),
                   .time = point.time ? gcpNumberText(*point.time) : QStringLiteral("null")};
  // A named update: GCC 12 destroys a temporary of a co_await expression twice.
  GcpUpdate update{
      .coordinateType = std::nullopt, .point = std::move(written), .projection = std::nullopt};
  auto applying = applyUpdate(writing, std::move(update), QStringLiteral("savePoint"));
  co_return co_await std::move(applying);
}

// Static and with its arguments by value, so it needs nothing of the controller while it waits.
// The helper is also handed to the wait, which keeps it alive for as long as the request is out.
QCoro::Task<bool> RecordPointController::applyUpdate(FileLease writing, GcpUpdate update,
                                                     QString action) {
  auto updating =
      unlessCancelled(writing.ended, writing.helper->updateData(std::move(update)), writing.helper);
  const auto applied = co_await std::move(updating);
  // A cancelled wait returns without a log entry; only a refusal by the file is logged.
  if (!applied) co_return false;
  if (!*applied) {
    LogUtils::e(pointPagesTag, action, applied->error().detail);
    co_return false;
  }
  co_return true;
}

void RecordPointController::showRemoveDialog(const SlamRecordPoint& point) {
  const QString type = slamRecordPointTypeName(point.type);
  const QString english = point.type == SlamRecordPointType::control ? QStringLiteral("Delete GCP")
                          : point.type == SlamRecordPointType::static_
                              ? QStringLiteral("Delete Static Point")
                              : QStringLiteral("Delete Feature");
  // Copied out of `point`, because the reference may no longer be valid when the operator
  // confirms.
  const qint64 index = point.index;
  static_cast<void>(deps.dialogs.showSimpleDialog(
      DialogType::stopWorkCheck,
      SimpleDialogOptions{
          .title = Messages::text(QStringLiteral("slamPageControlPointDelete"), english, {type}),
          .content = Messages::text(QStringLiteral("slamPageControlPointDeleteConfirm"),
                                    QStringLiteral("Are you sure to delete?")),
          .cancelText = std::nullopt,
          .confirmText = std::nullopt,
          .onCancel = {},
          .onConfirm = bound(
              [this, index](BaseDialog&) { static_cast<void>(handleRemoveRecordPoint(index)); }),
          .showCancel = true}));
}

// Leaves `points` as it is: after a successful removal the row goes when the next list read no
// longer holds the point.
OwnedTask<> RecordPointController::handleRemoveRecordPoint(qint64 index) {
  auto removing = unlessCancelled(lifetime, deps.device.removeRecordPoint(static_cast<int>(index)));
  const auto answer = co_await std::move(removing);
  if (!answer) co_return;
  // No answer from the scanner counts as a refusal and gives the same toast.
  if (answer->value_or(false)) {
    showToast(QStringLiteral("operationSucceeded"), QStringLiteral("Succeed!"));
    co_return;
  }
  LogUtils::e(pointPagesTag, QStringLiteral("removeRecordPoint"),
              QStringLiteral("removeRecordPoint %1 failed").arg(index));
  showToast(QStringLiteral("operationFailed"), QStringLiteral("Operation failed!"));
}

void RecordPointController::showToast(const QString& key, const QString& english) {
  deps.toasts.showToast(Messages::text(key, english));
}

}  // namespace veyrun
