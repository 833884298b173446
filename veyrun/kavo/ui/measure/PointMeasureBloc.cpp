/*
 * Drives the measuring of a point from the operator's input to the stored record. Inputs and
 * receiver status arrive as events and are kept in the state; start then hands the receiver three
 * callbacks, and a result goes to storePoint while a failure goes to onMeasureError. Both paths
 * bring the measuring state back to idle, which start requires before it runs again. One-off
 * messages to the page leave separately, through post.
 */
#include "kavo/ui/measure/PointMeasureBloc.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QUuid>

#include "kavo/common/log/LogWriteExt.h"
#include "kavo/data/ProjectRepository.h"
#include "kavo/data/config/KavoConfigManager.h"
#include "kavo/rtk/core/RtkConsole.h"
#include "kavo/rtk/device/KavoRepository.h"
#include "utils/Detached.h"
#include "utils/NumberText.h"
#include "utils/Overloaded.h"

namespace kavo {

namespace {

// A cancel leaves the switch and shares the final return, which also covers a value outside the
// enumeration.
Error fromMeasureError(MeasureError error) {
  switch (error) {
    case MeasureError::noDevice:
      return Error::noDevice;
    case MeasureError::timeout:
      return Error::timeout;
    case MeasureError::cancel:
      break;
  }
  return Error::cancel;
}

}  // namespace

// An unset change keeps the old value, so an event need only name the fields it touches.
PointMeasureState PointMeasureState::copyWith(const Changes& changes) const {
  PointMeasureState next = *this;
  if (changes.antennaHeight) next.antennaHeight = *changes.antennaHeight;
  if (changes.gpsState) next.gpsState = *changes.gpsState;
  if (changes.measureState) next.measureState = *changes.measureState;
  if (changes.name) next.name = *changes.name;
  if (changes.samplingTimesIndex) next.samplingTimesIndex = *changes.samplingTimesIndex;
  if (changes.solSatellite) next.solSatellite = *changes.solSatellite;
  return next;
}

QString messageTypeName(PointMeasureMessageType type) {
  switch (type) {
    case PointMeasureMessageType::measureSuccess:
      return QStringLiteral("PointMeasureMessageType.measureSuccess");
    case PointMeasureMessageType::measureStart:
      return QStringLiteral("PointMeasureMessageType.measureStart");
    case PointMeasureMessageType::measuring:
      return QStringLiteral("PointMeasureMessageType.measuring");
    case PointMeasureMessageType::measureError:
      break;
  }
  return QStringLiteral("PointMeasureMessageType.measureError");
}

PointMeasureBloc::PointMeasureBloc(PointMeasureDeps deps)
    : StateController(PointMeasureState{}), deps(deps) {}

PointMeasureBloc::PointMeasureBloc()
    : PointMeasureBloc(PointMeasureDeps{.receivers = KavoRepository::instance(),
                                        .projects = ProjectRepository::instance(),
                                        .configs = KavoConfigManager::instance()}) {}

void PointMeasureBloc::onEvent(const PointMeasureEvent& event) {
  std::visit(veyrun::Overloaded{
                 [this](const InitialPointMeasure&) { veyrun::detach(initialise()); },
                 [this](const AntennaHeightChanged& e) { changeAntennaHeight(e.text); },
                 [this](const PointNameChanged& e) {
                   emitState(state().copyWith({.name = PointName::dirty(e.text)}));
                 },
                 [this](const SamplingTimesChanged& e) {
                   // The index must address an entry of samplingTimesValues; any other, such as
                   // -1, leaves the state as it was.
                   if (e.index < 0 || e.index >= static_cast<int>(samplingTimesValues.size()))
                     return;
                   emitState(state().copyWith({.samplingTimesIndex = e.index}));
                 },
                 [this](const GpsInfoChanged& e) {
                   // A status without a quality counts as unavailable, which makes start refuse to
                   // measure. A missing satellite count keeps the last one known.
                   emitState(state().copyWith(
                       {.gpsState = e.status.quality.value_or(GpsState::unavailable),
                        .solSatellite = e.status.sats.value_or(state().solSatellite)}));
                 },
                 [this](const StartPointMeasure&) { start(); },
                 [this](const StopPointMeasure&) { deps.receivers.cancelMeasure(); },
                 [this](const MeasureStateChanged& e) {
                   emitState(state().copyWith({.measureState = e.state}));
                 },
             },
             event);
}

void PointMeasureBloc::onClose() {
  statusSubscription.cancel();
}

// A failed configuration read does not stop the page: the status subscription is made all the
// same, and start tries the configuration again.
veyrun::OwnedTask<> PointMeasureBloc::initialise() {
  auto loaded = co_await deps.configs.getConfig<DeviceInfoConfig>();
  if (loaded) {
    deviceInfoConfig = *loaded;
    const double height = deviceInfoConfig->deviceHeight();
    // A stored height of 0 is treated as none. Any other goes in as text through the same event as
    // typed input, so both are handled alike.
    if (height != 0) add(AntennaHeightChanged{veyrun::numberText(height)});
  } else {
    qCWarning(rtkConsole).noquote() << "no device configuration:" << loaded.error().detail;
  }
  statusSubscription = deps.receivers.listenRtkStatus(bound([this](const RtkStatus& status) {
    if (status.lastUpdated() == RtkStatusPart::GnssStatus) add(GpsInfoChanged{status.gnss()});
  }));
  // Takes in the connected device's present status at once, so the page need not wait for the next
  // update.
  if (KavoDevice* device = deps.receivers.device()) add(GpsInfoChanged{device->status().gnss()});
}

void PointMeasureBloc::changeAntennaHeight(const QString& text) {
  double height = 0;
  if (!text.isEmpty()) {
    bool ok = false;
    height = text.toDouble(&ok);
    // A paste can pass the field's filter with two points: the height stays as it was.
    if (!ok) return;
  }
  emitState(state().copyWith({.antennaHeight = height}));
}

void PointMeasureBloc::start() {
  // A second sampler would leave the first one's point without a listener.
  if (state().measureState == MeasureState::measuring) return;
  if (state().gpsState != GpsState::fixedSolution) {
    post(PointMeasureMessage::measureError(Error::gpsUnavailable));
    return;
  }
  // The receiver may report a missing device from inside the pointMeasure call. In that case
  // onMeasureError has already asked for idle and posted the error, and noDeviceAtStart makes
  // start return below. Without it the measuring state would be set after idle, with no sampler
  // running to end it.
  starting = true;
  noDeviceAtStart = false;
  deps.receivers.pointMeasure(
      MeasureCallbacks{
          .onError = bound([this](MeasureError error) { onMeasureError(error); }),
          .onProgress = bound(
              [this](int count, int total) { post(PointMeasureMessage::measuring(count, total)); }),
          .onResult = bound([this](const GpsPoint& point) { veyrun::detach(storePoint(point)); }),
      },
      state().samplingTimes());
  starting = false;
  // Covers a configuration that was not loaded at initialisation. The height is then saved before
  // the no-device return, so it is kept even when measuring could not begin.
  if (!deviceInfoConfig) {
    if (auto loaded = deps.configs.get<DeviceInfoConfig>()) deviceInfoConfig = *loaded;
  }
  if (deviceInfoConfig) deviceInfoConfig->setDeviceHeight(state().antennaHeight);
  if (noDeviceAtStart) return;
  add(MeasureStateChanged{MeasureState::measuring});
  post(PointMeasureMessage::measureStart());
}

void PointMeasureBloc::onMeasureError(MeasureError error) {
  if (starting && error == MeasureError::noDevice) noDeviceAtStart = true;
  add(MeasureStateChanged{MeasureState::idle});
  post(PointMeasureMessage::measureError(fromMeasureError(error)));
}

// The name, antenna height and satellite count are read when the result arrives, not when
// measuring began. The point is taken by value so that it outlives the caller's reference across
// the suspension.
veyrun::OwnedTask<> PointMeasureBloc::storePoint(GpsPoint measured) {
  const PointMeasureState& now = state();
  CoordPoint point;
  point.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  point.name = now.name.value();
  point.type = QStringLiteral("measuring");
  point.originalCoordSystem = QStringLiteral("BLH");
  point.createdAt = QDateTime::currentDateTime();
  point.updatedAt = point.createdAt;
  BlhCoord blh;
  blh.b = measured.lat;
  blh.l = measured.lon;
  // Brings the measured altitude down by the antenna height: 105.0 with an antenna at 1.8 gives
  // 103.2. The antenna height is stored beside it, so the measured altitude can be recovered.
  blh.h = measured.alt - now.antennaHeight;
  point.blh = blh;
  point.deviceHeight = now.antennaHeight;
  point.deviceHeightType = QStringLiteral("antennaHeight");
  point.solSatellite = now.solSatellite;
  auto added = co_await deps.projects.addPoint(point);
  // Idle comes only after the save has finished, whether it succeeded or not, so start refuses a
  // second measurement while the point is still being written.
  add(MeasureStateChanged{MeasureState::idle});
  if (!added) {
    // The operator must see that the point is not kept, and may measure again.
    writeRtkLog(*this, QStringLiteral("addPoint failed: ") + added.error().detail);
    post(PointMeasureMessage::measureError(Error::saveFailed));
    co_return;
  }
  post(PointMeasureMessage::measureSuccess(std::move(point)));
}

// Delivers on a later pass of the application's event loop, so listeners do not run inside the
// handler that posted. The queued call has the application object as its context, so it is not
// tied to this object's lifetime by Qt; the callable goes through bound before it is queued.
void PointMeasureBloc::post(PointMeasureMessage message) {
  auto deliver = bound([this, message = std::move(message)] { notify(message); });
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [deliver = std::move(deliver)] { deliver(); },
      Qt::QueuedConnection);
}

}  // namespace kavo
