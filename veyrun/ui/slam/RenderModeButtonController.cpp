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
  if (const auto read = engine.getColorMode()) {
    mode = *read;
  } else {
    qCWarning(renderModeLog) << "colour mode not read from the viewer:" << read.error().detail;
  }
}

QStringList RenderModeButtonController::titles() const {
  QStringList shown;
  for (const ColorMode each : ColorModeExt::all()) shown << ColorModeExt::title(each);
  return shown;
}

int RenderModeButtonController::currentIndex() const {
  return static_cast<int>(ColorModeExt::all().indexOf(mode));
}

QString RenderModeButtonController::currentTitle() const {
  return ColorModeExt::title(mode);
}

void RenderModeButtonController::choose(int index) {
  const QList<ColorMode> modes = ColorModeExt::all();
  if (index < 0 || index >= modes.size()) return;
  const ColorMode chosen = modes.at(index);
  if (const auto set = engine.setColorMode(chosen); !set) {
    qCWarning(renderModeLog) << "colour mode not set on the viewer:" << set.error().detail;
    return;
  }
  if (chosen == mode) return;
  mode = chosen;
  Q_EMIT changed();
}

void RenderModeButtonController::refreshTitles() {
  Q_EMIT changed();
}

}  // namespace veyrun
