/*
 * Keeps the panel's three values in step with the viewer. A setter asks the viewer first and
 * stores the value only once the viewer has accepted it; initValue reads all three back the same
 * way. Each store function changes one field in a copy of the state and passes it to setState,
 * which compares old and new and signals just the values that differ.
 */
#include "ui/slam/SlamViewControlPanelController.h"

#include <algorithm>
#include <utility>

#include <QLoggingCategory>

#include "app/Messages.h"

#include "generated/ravlo/CloudEnginManager.h"

namespace veyrun {
namespace {
Q_LOGGING_CATEGORY(viewPanelLog, "veyrun.ui.slam.viewpanel")

template <class T>
bool reported(const ViewerResult<T>& result, const char* what) {
  // The result goes back to the caller, so one condition both logs a failure and skips the store.
  if (result) return true;
  qCWarning(viewPanelLog) << what << "failed:" << result.error().detail;
  return false;
}
}  // namespace

SlamViewControlPanelController::SlamViewControlPanelController(CloudEnginManager& engine,
                                                               QObject* parent)
    : QObject(parent), engine(engine) {}

SlamViewControlPanelController::~SlamViewControlPanelController() = default;

QString SlamViewControlPanelController::bracketedValue(double value) {
  // 3 becomes " (3.00)"; the leading space separates it from the title's words.
  return QStringLiteral(" (") + QString::number(value, 'f', 2) + QLatin1Char(')');
}

QString SlamViewControlPanelController::pointSizeTitle() const {
  return Messages::text(QStringLiteral("settingsPreviewPointSize"), QStringLiteral("Point size")) +
         bracketedValue(pointSize());
}

QString SlamViewControlPanelController::resolutionTitle() const {
  return Messages::text(QStringLiteral("settingsPreviewPointCloudResolution"),
                        QStringLiteral("Resolution")) +
         bracketedValue(modelResolution());
}

double SlamViewControlPanelController::pointSizeSliderValue() const {
  // Only the handle is held in range: a viewer value of 7.5 rests at 5.0 while the title says
  // (7.50).
  return std::clamp(pointSize(), minPointSize, maxPointSize);
}

double SlamViewControlPanelController::resolutionSliderValue() const {
  return std::clamp(modelResolution(), minModelResolution, maxModelResolution);
}

void SlamViewControlPanelController::onInit() {
  initValue();
}

void SlamViewControlPanelController::initValue() {
  // Each read stands alone: if one fails, its value stays and the other two are still read.
  if (const ViewerResult<float> read = engine.pointSize(); reported(read, "reading the point size"))
    storePointSize(*read);
  if (const ViewerResult<RenderMode> read = engine.getRenderMode();
      reported(read, "reading the render mode"))
    storeXray(*read == RenderMode::xray);
  if (const ViewerResult<double> read = engine.getSearchResolutions();
      reported(read, "reading the search resolution"))
    storeModelResolution(*read);
}

void SlamViewControlPanelController::setRenderMode() {
  // The next mode comes from the stored flag, which a failure leaves alone, so another press asks
  // for the same mode again.
  const bool next = !state.isXray;
  if (reported(engine.setRenderMode(next ? RenderMode::xray : RenderMode::normal),
               "setting the render mode"))
    storeXray(next);
}

void SlamViewControlPanelController::setModelResolutions(double value) {
  // The value goes to the viewer as given; the slider's range is not applied here.
  if (reported(engine.setSearchResolutions(value), "setting the search resolution"))
    storeModelResolution(value);
}

void SlamViewControlPanelController::setPointSize(double value) {
  // The viewer takes a float, while the state keeps the double that was passed in.
  if (reported(engine.setPointSize(static_cast<float>(value)), "setting the point size"))
    storePointSize(value);
}

void SlamViewControlPanelController::setState(State next) {
  // The new state is in place before the first signal, so a slot that reads any of the values gets
  // the new one; the old state is kept only to compare.
  const State was = std::exchange(state, next);
  if (next.pointSize != was.pointSize) emit pointSizeChanged();
  if (next.isXray != was.isXray) emit isXrayChanged();
  if (next.modelResolution != was.modelResolution) emit modelResolutionChanged();
}

void SlamViewControlPanelController::storePointSize(double value) {
  State next = state;
  next.pointSize = value;
  setState(next);
}

void SlamViewControlPanelController::storeXray(bool value) {
  State next = state;
  next.isXray = value;
  setState(next);
}

void SlamViewControlPanelController::storeModelResolution(double value) {
  State next = state;
  next.modelResolution = value;
  setState(next);
}

}  // namespace veyrun
