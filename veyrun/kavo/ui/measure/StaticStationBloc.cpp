/*
 * Runs the static station screen: events change the state directly or start one of three
 * coroutines, for loading the last setup, starting and stopping. A start or stop sets its flag,
 * awaits the receiver and feeds the outcome back as an event; onResult() then clears the flag and
 * passes the outcome to the listeners. Outcomes found before a flag is set are posted directly.
 * The two configuration pointers are shared by loading and by storeLastStart(), which fetches them
 * itself if loading has not set them.
 */
#include "kavo/ui/measure/StaticStationBloc.h"

#include <QCoreApplication>

#include "kavo/data/ProjectRepository.h"
#include "kavo/data/config/KavoConfigManager.h"
#include "kavo/rtk/core/RtkConsole.h"
#include "kavo/rtk/device/KavoRepository.h"
#include "utils/Detached.h"
#include "utils/NumberText.h"
#include "utils/Overloaded.h"

namespace kavo {
namespace {

// Two absent positions are equal, and an absent one differs from a present one. Coordinates are
// compared exactly, without a tolerance.
bool sameBlh(const std::optional<BlhCoord>& a, const std::optional<BlhCoord>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->b == b->b && a->l == b->l && a->h == b->h);
}

bool samePoint(const std::optional<CoordPoint>& a, const std::optional<CoordPoint>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  // With updatedAt in the comparison, a point saved again with the same values still counts as
  // changed.
  return a->id == b->id && a->name == b->name && sameBlh(a->blh, b->blh) &&
         a->deviceHeight == b->deviceHeight && a->deviceHeightType == b->deviceHeightType &&
         a->updatedAt == b->updatedAt;
}

}  // namespace

StaticStationState StaticStationState::copyWith(const Changes& changes) const {
  StaticStationState next = *this;
  // The point and the device height are optionals inside optionals: an empty outer one keeps the
  // current value, while an outer one holding nullopt clears it.
  if (changes.point) next.point = *changes.point;
  if (changes.samplingFrequencyIndex) next.samplingFrequencyIndex = *changes.samplingFrequencyIndex;
  if (changes.deviceHeight) next.deviceHeight = *changes.deviceHeight;
  if (changes.operateState) next.operateState = *changes.operateState;
  return next;
}

std::optional<double> StaticStationState::latitude() const {
  if (!point || !point->blh) return std::nullopt;
  return point->blh->b;
}

std::optional<double> StaticStationState::longitude() const {
  if (!point || !point->blh) return std::nullopt;
  return point->blh->l;
}

std::optional<double> StaticStationState::height() const {
  if (!point || !point->blh) return std::nullopt;
  return point->blh->h;
}

bool StaticStationState::operator==(const StaticStationState& other) const {
  return samePoint(point, other.point) && samplingFrequencyIndex == other.samplingFrequencyIndex &&
         deviceHeight == other.deviceHeight && operateState == other.operateState;
}

StaticStationBloc::StaticStationBloc(StaticStationDeps deps)
    : StateController(StaticStationState{}), deps(deps) {}

StaticStationBloc::StaticStationBloc()
    : StaticStationBloc(StaticStationDeps{.receivers = KavoRepository::instance(),
                                          .projects = ProjectRepository::instance(),
                                          .configs = KavoConfigManager::instance()}) {}

void StaticStationBloc::onEvent(const StaticStationEvent& event) {
  std::visit(
      veyrun::Overloaded{
          [this](const InitStaticStation&) { veyrun::detach(initialise()); },
          [this](const SamplingFrequencyChanged& e) {
            // start() reads the frequency with at(), which throws for an index other than 0 or 1.
            if (e.index < 0 || e.index >= static_cast<int>(samplingFrequencyValues.size())) return;
            emitState(state().copyWith({.samplingFrequencyIndex = e.index}));
          },
          [this](const PointChanged& e) {
            emitState(state().copyWith({.point = std::optional<CoordPoint>(e.point)}));
          },
          [this](const DeviceHeightChanged& e) {
            bool ok = false;
            const double height = e.text.toDouble(&ok);
            // Text that is not a number sets the height to 0, not to none.
            emitState(state().copyWith({.deviceHeight = std::optional<double>(ok ? height : 0)}));
          },
          [this](const SetPPK&) { veyrun::detach(start()); },
          [this](const StopPPK&) { veyrun::detach(stop()); },
          [this](const StaticStationResultChanged& e) { onResult(e.result); },
      },
      event);
}

veyrun::OwnedTask<> StaticStationBloc::initialise() {
  auto project = deps.projects.currentProject();
  if (!project) {
    // A missing project is only logged; the configuration is still loaded, so the device height
    // can be preset.
    qCWarning(rtkConsole).noquote() << "no current project:" << project.error().detail;
  } else if (project->points.empty()) {
    post(StaticStationResult::pointEmpty);
  }
  auto base = co_await deps.configs.getConfig<StaticBaseConfig>();
  auto device = co_await deps.configs.getConfig<DeviceInfoConfig>();
  if (!base || !device) {
    // Logs one error: that of the base configuration if it failed, otherwise that of the device
    // configuration.
    qCWarning(rtkConsole).noquote()
        << "no static station configuration:" << (base ? device.error() : base.error()).detail;
    co_return;
  }
  staticBaseConfig = *base;
  deviceInfoConfig = *device;
  const double height = deviceInfoConfig->deviceHeight();
  // A stored 0 counts as no height, so the state's device height stays empty.
  if (height != 0) {
    qCDebug(rtkConsole).noquote() << "_deviceInfoConfig:" << veyrun::numberText(height);
    // Sent as text through the event, so a preset height is parsed just like a typed one.
    add(DeviceHeightChanged{veyrun::numberText(height)});
  }
  const QString lastPointId = staticBaseConfig->lastPointId();
  if (lastPointId.isEmpty()) co_return;
  // The project is read a second time because it may have changed while the configurations were
  // awaited.
  auto again = deps.projects.currentProject();
  if (!again) co_return;
  for (const CoordPoint& point : again->points) {
    // If the last point is no longer in the project, no event is added and the state's point stays
    // as it is.
    if (point.id == lastPointId) {
      add(PointChanged{point});
      break;
    }
  }
}

veyrun::OwnedTask<> StaticStationBloc::start() {
  const StaticStationState& now = state();
  // Without a point there is no position to record at, and a height without its phase
  // centre would put the base at the wrong height.
  const auto latitude = now.latitude();
  const auto longitude = now.longitude();
  // The result has two layers: a failed lookup ends the start below, while a successful one
  // without a value adds 0 to the height. Without a point the default only supplies the type,
  // since the missing latitude already ends the start.
  const auto phaseCentre = now.point ? CoordPointExt::phaseCenterHeight(*now.point)
                                     : RepoResult<std::optional<double>>();
  if (!latitude || !longitude || !phaseCentre) {
    post(StaticStationResult::pointEmpty);
    co_return;
  }
  // Filled completely before the first co_await, so edits made while the command runs do not
  // change what is sent. Frequency index 1 gives "5"; a point at 50 m with a phase centre of 1.8 m
  // gives a height of 51.8. The point's height is present here, as it comes from the same BLH
  // value as the latitude.
  PPKInfo info{
      .first = QStringLiteral("1"),
      .second = QStringLiteral("200"),
      .frequency = QString::number(samplingFrequencyValues.at(now.samplingFrequencyIndex)),
      .latitude = veyrun::numberText(*latitude),
      .longitude = veyrun::numberText(*longitude),
      .height = veyrun::numberText(now.height().value_or(0) + phaseCentre->value_or(0)),
  };
  KavoDevice* device = deps.receivers.device();
  if (!device) {
    // Nothing was tried, so nothing would ever clear the flag.
    post(StaticStationResult::noDevice);
    co_return;
  }
  // Set only once both the point and the device are known to be there, because onResult() does not
  // clear the flag for noDevice or pointEmpty.
  emitState(
      state().copyWith({.operateState = state().operateState.add(StaticStationState::savingFlag)}));
  const CommandResult<AckResult> sent = co_await device->setPPK(info);
  // A command that failed and one that was answered but refused both become startTimeout.
  const bool accepted = sent && sent->accepted;
  add(StaticStationResultChanged{accepted ? StaticStationResult::startSuccess
                                          : StaticStationResult::startTimeout});
  // Runs whatever the outcome, so a failed start is also preset by the next initialise().
  storeLastStart();
}

// Mirrors start() with its own flag, but needs no point and stores nothing.
veyrun::OwnedTask<> StaticStationBloc::stop() {
  KavoDevice* device = deps.receivers.device();
  if (!device) {
    post(StaticStationResult::noDevice);
    co_return;
  }
  emitState(state().copyWith(
      {.operateState = state().operateState.add(StaticStationState::stoppingFlag)}));
  const CommandResult<AckResult> sent = co_await device->recover();
  const bool accepted = sent && sent->accepted;
  add(StaticStationResultChanged{accepted ? StaticStationResult::stopSuccess
                                          : StaticStationResult::stopTimeout});
}

// Each outcome clears only the flag of its own operation, so a late start result leaves a running
// stop marked. The flag is cleared before the post, so listeners are told after the state has
// changed.
void StaticStationBloc::onResult(StaticStationResult result) {
  switch (result) {
    case StaticStationResult::startSuccess:
    case StaticStationResult::startTimeout:
      emitState(state().copyWith(
          {.operateState = state().operateState.remove(StaticStationState::savingFlag)}));
      break;
    case StaticStationResult::stopSuccess:
    case StaticStationResult::stopTimeout:
      emitState(state().copyWith(
          {.operateState = state().operateState.remove(StaticStationState::stoppingFlag)}));
      break;
    case StaticStationResult::noDevice:
    case StaticStationResult::pointEmpty:
      break;
  }
  post(result);
}

void StaticStationBloc::storeLastStart() {
  // Without a point an empty id is stored, which initialise() reads as nothing to preset; a
  // missing height is likewise stored as 0.
  const QString pointId = state().point ? state().point->id : QString();
  const double height = state().deviceHeight.value_or(0);
  // The pointers are null if initialise() failed or has not finished. If this second attempt fails
  // too, that part is silently not stored.
  if (!staticBaseConfig) {
    if (auto loaded = deps.configs.get<StaticBaseConfig>()) staticBaseConfig = *loaded;
  }
  if (!deviceInfoConfig) {
    if (auto loaded = deps.configs.get<DeviceInfoConfig>()) deviceInfoConfig = *loaded;
  }
  // The setter is called only for a changed value.
  if (staticBaseConfig && staticBaseConfig->lastPointId() != pointId) {
    staticBaseConfig->setLastPointId(pointId);
  }
  if (deviceInfoConfig && deviceInfoConfig->deviceHeight() != height) {
    deviceInfoConfig->setDeviceHeight(height);
  }
}

void StaticStationBloc::post(StaticStationResult result) {
  auto deliver = bound([this, result] { notify(result); });
  // Queued on the application object, so a listener never runs inside the handler or coroutine
  // that posts. Qt delivers events queued for one receiver in posting order, which keeps the
  // outcomes in sequence.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [deliver = std::move(deliver)] { deliver(); },
      Qt::QueuedConnection);
}

}  // namespace kavo
