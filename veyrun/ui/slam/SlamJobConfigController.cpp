/*
 * Holds the editing state of the job configuration dialog and persists part of it. Each edit
 * changes a copy of the state and passes it to setState; the switch and the chosen systems also go
 * into rtkMap, which is written to the box as one JSON text. onInit must run before any edit,
 * because an earlier store would replace the saved map with one holding only that edit. confirm
 * and dismiss both end the dialog through the closed signal.
 */
#include "ui/slam/SlamJobConfigController.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>

#include "app/Messages.h"
#include "slam/models/SlamRtkSupport.h"
#include "slam/src/gcp/GroundControlPointHelper.h"

Q_LOGGING_CATEGORY(lcJobConfig, "veyrun.work.jobconfig")

namespace veyrun {
namespace {

std::optional<ProjText> projTextOf(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  return ProjText::fromMap(value.toObject().toVariantMap());
}

QStringList namesOf(const std::vector<ProjText>& found) {
  QStringList names;
  for (const ProjText& system : found) names << system.name;
  return names;
}

// Missing text, broken JSON and a root that is not an object all give an empty map, so onInit
// falls back to its defaults.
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
  // Anything but a JSON true reads as off.
  next.realtimeOrientation = enable.isBool() && enable.toBool();
  next.projection = RtkProjectionConfig{source, target};
  // Without a stored system the field gets a starting text while the projection stays empty, so
  // text in a field does not mean that a system is chosen.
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

// Only a chosen system is written to rtkMap. Clearing changes the state alone and keeps the
// target, so the next onInit still loads the source stored last.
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
  // The field is set first because an empty name clears the system there; in the other order that
  // would wipe the system just chosen.
  setSourceProjectionText(name);
  setSourceProjText(ProjText{name, text});
}

void SlamJobConfigController::chooseTarget(const QString& name, const QString& text) {
  setTargetProjectionText(name);
  setTargetProjText(ProjText{name, text});
}

// Typing changes the field alone, and the chosen system stays until the text is empty.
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

// Kept in the state only: it is neither stored nor part of jobConfig.
void SlamJobConfigController::setPathProjectionText(const QString& text) {
  State next = state;
  next.pathField = text;
  setState(next);
}

SlamJobConfig SlamJobConfigController::jobConfig() const {
  // An incomplete projection yields the default configuration, so the orientation switch comes
  // back off even if it is on in the dialog.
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
  // The completeness check above is what allows both optionals to be dereferenced.
  return state.projection.sourceProjText->name + QStringLiteral(" → ") +
         state.projection.targetProjText->name;
}

QStringList SlamJobConfigController::sourceSuggestions() const {
  return namesOf(state.sourceFound);
}

QStringList SlamJobConfigController::targetSuggestions() const {
  return namesOf(state.targetFound);
}

void SlamJobConfigController::searchSource(const QString& text) {
  // The task is not awaited here; its result reaches the page through stateChanged.
  static_cast<void>(runSearch(true, text));
}

void SlamJobConfigController::searchTarget(const QString& text) {
  static_cast<void>(runSearch(false, text));
}

OwnedTask<> SlamJobConfigController::runSearch(bool geographic, QString text) {
  // Source and target searches count separately, so neither cancels the other. If source searches
  // 1 and 2 overlap, search 1 finds the counter at 2 and drops its answer, whichever finishes
  // first.
  const int mine = ++(geographic ? sourceSearch : targetSearch);
  QCoro::Task<CrsResult<std::vector<ProjText>>> search =
      geographic ? GroundControlPointHelper::getGeoCRS(text)
                 : GroundControlPointHelper::getProjCRS(text);
  const CrsResult<std::vector<ProjText>> found = co_await std::move(search);
  if (mine != (geographic ? sourceSearch : targetSearch)) co_return;
  if (!found) qCWarning(lcJobConfig) << "reference-system search failed:" << found.error().detail;
  // Copied after the wait, so edits made during the search are kept. A failed search empties the
  // list instead of leaving older suggestions.
  State next = state;
  (geographic ? next.sourceFound : next.targetFound) = found ? *found : std::vector<ProjText>{};
  setState(std::move(next));
}

void SlamJobConfigController::chooseSourceSuggestion(int index) {
  if (index < 0 || index >= static_cast<int>(state.sourceFound.size())) return;
  // A copy is needed: chooseSource replaces the state on its way, which would leave a reference
  // into sourceFound dangling.
  const ProjText chosen = state.sourceFound[static_cast<std::size_t>(index)];
  chooseSource(chosen.name, chosen.text);
}

void SlamJobConfigController::chooseTargetSuggestion(int index) {
  if (index < 0 || index >= static_cast<int>(state.targetFound.size())) return;
  // Copied for the same reason as in chooseSourceSuggestion.
  const ProjText chosen = state.targetFound[static_cast<std::size_t>(index)];
  chooseTarget(chosen.name, chosen.text);
}

QUrl SlamJobConfigController::pageOf(const QString& route) const {
  if (route == QLatin1String("/jobConfig/rtk"))
    return QUrl(QStringLiteral("RtkCoordinateConfig.qml"));
  if (route == QLatin1String("/jobConfig/path")) return QUrl(QStringLiteral("JobPathConfig.qml"));
  qCWarning(lcJobConfig) << "no page for the route" << route;
  return {};
}

void SlamJobConfigController::confirm() {
  emit closed(jobConfig());
}

void SlamJobConfigController::dismiss() {
  // The empty optional marks a cancelled dialog, unlike the default configuration that confirm
  // sends for an incomplete projection.
  emit closed(std::nullopt);
}

}  // namespace veyrun
