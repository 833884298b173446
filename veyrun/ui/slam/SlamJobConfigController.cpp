#include "ui/slam/SlamJobConfigController.h"

#include <QJsonDocument>

#include "app/Messages.h"
#include "slam/models/SlamRtkSupport.h"

namespace veyrun {
namespace {

std::optional<ProjText> projTextOf(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  return ProjText::fromMap(value.toObject().toVariantMap());
}

QJsonObject storedMap(const Preferences& box) {
  const auto stored = box.text(QString::fromLatin1(SlamJobConfigController::storageKey));
  if (!stored) return {};
  const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
  return document.isObject() ? document.object() : QJsonObject();
}

}  // namespace

SlamJobConfigController::SlamJobConfigController(SlamDeviceType model, Preferences& box,
                                                 QObject* parent)
    : QObject(parent), model(model), box(box) {}

void SlamJobConfigController::onInit() {
  rtkMap = storedMap(box);
  const QJsonValue enable = rtkMap.value(QStringLiteral("enable"));
  const auto source = projTextOf(rtkMap.value(QStringLiteral("source")));
  const auto target = projTextOf(rtkMap.value(QStringLiteral("target")));
  State next = state;
  next.realtimeOrientation = enable.isBool() && enable.toBool();
  next.projection = RtkProjectionConfig{source, target};
  next.sourceField = source ? source->name : QStringLiteral("WGS ");
  next.targetField = target ? target->name : QStringLiteral("WGS 84 / UTM zone");
  setState(next);
}

bool SlamJobConfigController::isSupportRtk() const {
  return veyrun::isSupportRtk(model);
}

void SlamJobConfigController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

void SlamJobConfigController::store() {
  box.setText(QString::fromLatin1(storageKey),
              QString::fromUtf8(QJsonDocument(rtkMap).toJson(QJsonDocument::Compact)));
}

void SlamJobConfigController::setRealtimeOrientation(bool enabled) {
  State next = state;
  next.realtimeOrientation = enabled;
  setState(next);
  rtkMap.insert(QStringLiteral("enable"), enabled);
  store();
}

void SlamJobConfigController::setSourceProjText(std::optional<ProjText> source) {
  State next = state;
  if (source) {
    next.projection = state.projection.copyWith(source, std::nullopt);
    rtkMap.insert(QStringLiteral("source"), QJsonObject::fromVariantMap(source->toMap()));
    store();
  } else {
    next.projection = RtkProjectionConfig{std::nullopt, state.projection.targetProjText};
  }
  setState(next);
}

void SlamJobConfigController::setTargetProjText(std::optional<ProjText> target) {
  State next = state;
  if (target) {
    next.projection = state.projection.copyWith(std::nullopt, target);
    rtkMap.insert(QStringLiteral("target"), QJsonObject::fromVariantMap(target->toMap()));
    store();
  } else {
    next.projection = RtkProjectionConfig{state.projection.sourceProjText, std::nullopt};
  }
  setState(next);
}

void SlamJobConfigController::chooseSource(const QString& name, const QString& text) {
  setSourceProjectionText(name);
  setSourceProjText(ProjText{name, text});
}

void SlamJobConfigController::chooseTarget(const QString& name, const QString& text) {
  setTargetProjectionText(name);
  setTargetProjText(ProjText{name, text});
}

void SlamJobConfigController::setSourceProjectionText(const QString& text) {
  State next = state;
  next.sourceField = text;
  setState(next);
  if (text.isEmpty()) setSourceProjText(std::nullopt);
}

void SlamJobConfigController::setTargetProjectionText(const QString& text) {
  State next = state;
  next.targetField = text;
  setState(next);
  if (text.isEmpty()) setTargetProjText(std::nullopt);
}

void SlamJobConfigController::setPathProjectionText(const QString& text) {
  State next = state;
  next.pathField = text;
  setState(next);
}

SlamJobConfig SlamJobConfigController::jobConfig() const {
  if (!state.projection.isComplete()) return {};
  return {state.realtimeOrientation, state.projection};
}

QString SlamJobConfigController::projectionButtonText() const {
  if (!state.realtimeOrientation) {
    return Messages::text(QStringLiteral("buttonDisable"), QStringLiteral("Disable"));
  }
  if (!state.projection.isComplete()) {
    return Messages::text(
        QStringLiteral("slamSettingsRealTimeRTKInvalidParameters"),
        QStringLiteral("Some parameters are missing. Please configure all projection parameters."));
  }
  return state.projection.sourceProjText->name + QStringLiteral(" → ") +
         state.projection.targetProjText->name;
}

}  // namespace veyrun
