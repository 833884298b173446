/*
 * Mirrors the viewer's colour mode as a list of titles and an index. The constructor reads the
 * mode once from the engine; after that, choose writes to the engine first and changes the shown
 * state only on success. shownFor builds each state whole, and setState publishes it if it
 * differs.
 */
#include "ui/slam/RenderModeButtonController.h"

#include <QLoggingCategory>

#include "generated/ravlo/CloudEnginManager.h"
#include "ui/slam/ColorModeExt.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(renderModeLog, "veyrun.ui.slam.colormode")

}  // namespace

RenderModeButtonController::RenderModeButtonController(CloudEnginManager& engine, QObject* parent)
    : QObject(parent), engine(engine) {
  ColorMode mode = ColorMode::TrueColor;
  if (const auto read = engine.getColorMode()) {
    mode = *read;
  } else {
    qCWarning(renderModeLog) << "colour mode not read from the viewer:" << read.error().detail;
  }
  // Set directly, as nothing can be connected to the signal during construction.
  state = shownFor(mode);
}

RenderModeButtonController::State RenderModeButtonController::shownFor(ColorMode mode) {
  State shown{.mode = mode, .titles = {}, .currentTitle = ColorModeExt::title(mode)};
  for (const ColorMode each : ColorModeExt::all()) shown.titles << ColorModeExt::title(each);
  return shown;
}

void RenderModeButtonController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  Q_EMIT changed();
}

int RenderModeButtonController::currentIndex() const {
  return static_cast<int>(ColorModeExt::all().indexOf(state.mode));
}

void RenderModeButtonController::choose(int index) {
  const QList<ColorMode> modes = ColorModeExt::all();
  if (index < 0 || index >= modes.size()) return;
  const ColorMode chosen = modes.at(index);
  if (const auto set = engine.setColorMode(chosen); !set) {
    qCWarning(renderModeLog) << "colour mode not set on the viewer:" << set.error().detail;
    return;
  }
  setState(shownFor(chosen));
}

void RenderModeButtonController::refreshTitles() {
  // The mode stays the same, so the signal goes out only if a title has changed.
  setState(shownFor(state.mode));
}

}  // namespace veyrun
