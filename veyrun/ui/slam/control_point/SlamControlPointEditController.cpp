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

void SlamControlPointEditController::onInit() {
  nameText = parameter.recordPoint.name;
  xText = editCoordinateText(parameter.x);
  yText = editCoordinateText(parameter.y);
  zText = editCoordinateText(parameter.z);
  emit changed();
}

QString SlamControlPointEditController::typeName() const {
  return slamRecordPointTypeName(parameter.recordPoint.type);
}

void SlamControlPointEditController::edit(const QString& typed) {
  nameText = RecordPointName::edited(nameText, typed);
  // Also when nothing changed: the field shows the kept text again, not what was typed.
  emit changed();
}

GcpParameter SlamControlPointEditController::gcpParameter() const {
  return {.recordPoint = parameter.recordPoint.copyWith(nameText),
          .x = editCoordinateOf(xText),
          .y = editCoordinateOf(yText),
          .z = editCoordinateOf(zText)};
}

void SlamControlPointEditController::save() {
  if (saving) return;
  static_cast<void>(runSave());
}

OwnedTask<> SlamControlPointEditController::runSave() {
  if (!points) co_return;
  saving = true;
  emit changed();
  const QPointer<RecordPointController> owner = points;
  GcpParameter edited = gcpParameter();
  const bool ok = co_await owner->savePoint(std::move(edited));
  saving = false;
  emit changed();
  if (!owner) co_return;
  if (ok) {
    owner->showToast(QStringLiteral("operationSucceeded"), QStringLiteral("Succeed!"));
    emit saved();
  } else {
    owner->showToast(QStringLiteral("operationFailed"), QStringLiteral("Operation failed!"));
  }
}

}  // namespace veyrun
