/*
 * Edits one point on a copy of its data and saves it through the controller that opened the page.
 * onInit() fills the field and the coordinate texts, edit() filters each change, and save() builds
 * a new point from them and waits for savePoint(). `isSaving` is set for the length of that wait.
 */
#include "ui/slam/control_point/SlamControlPointEditController.h"

#include <optional>
#include <utility>

#include "app/Messages.h"
#include "slam/src/gcp/GcpNumber.h"
#include "ui/slam/control_point/RecordPointController.h"
#include "ui/slam/control_point/RecordPointName.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

// An unset value becomes the empty text, which editCoordinateOf() reads back as unset, so a
// missing coordinate does not turn into 0 on this page.
QString editCoordinateText(const std::optional<double>& value) {
  return value ? gcpNumberText(*value) : QString();
}

std::optional<double> editCoordinateOf(const QString& text) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  return ok ? std::optional(value) : std::nullopt;
}

}  // namespace

SlamControlPointEditController::SlamControlPointEditController(GcpParameter parameter,
                                                               RecordPointController& points,
                                                               QObject* parent)
    : QObject(parent), parameter(std::move(parameter)), points(&points) {}

void SlamControlPointEditController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit changed();
}

void SlamControlPointEditController::onInit() {
  xText = editCoordinateText(parameter.x);
  yText = editCoordinateText(parameter.y);
  zText = editCoordinateText(parameter.z);
  State next = state;
  next.name = parameter.recordPoint.name;
  setState(std::move(next));
}

QString SlamControlPointEditController::typeName() const {
  return slamRecordPointTypeName(parameter.recordPoint.type);
}

void SlamControlPointEditController::edit(const QString& typed) {
  State next = state;
  next.name = RecordPointName::edited(state.name, typed);
  if (next == state) {
    // Nothing changed, yet the field shows the kept text again, not what was typed.
    emit changed();
    return;
  }
  setState(std::move(next));
}

GcpParameter SlamControlPointEditController::gcpParameter() const {
  return {.recordPoint = parameter.recordPoint.copyWith(state.name),
          .x = editCoordinateOf(xText),
          .y = editCoordinateOf(yText),
          .z = editCoordinateOf(zText)};
}

void SlamControlPointEditController::save() {
  // One save at a time: a second tap while the first waits does nothing.
  if (state.isSaving) return;
  static_cast<void>(runSave());
}

OwnedTask<> SlamControlPointEditController::runSave() {
  if (!points) co_return;
  State busy = state;
  busy.isSaving = true;
  setState(std::move(busy));
  const QPointer<RecordPointController> owner = points;
  // Taken before the wait, so what is typed during the save is not part of it.
  GcpParameter edited = gcpParameter();
  const bool ok = co_await owner->savePoint(std::move(edited));
  State done = state;
  done.isSaving = false;
  setState(std::move(done));
  if (!owner) co_return;
  if (ok) {
    // The toast goes through the controller, since this class has no toast service of its own.
    owner->showToast(QStringLiteral("operationSucceeded"), QStringLiteral("Succeed!"));
    emit saved();
  } else {
    owner->showToast(QStringLiteral("operationFailed"), QStringLiteral("Operation failed!"));
  }
}

}  // namespace veyrun
