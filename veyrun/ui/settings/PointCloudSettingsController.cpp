/*
 * Holds the point cloud settings for the screen and passes each change on to the viewer, the push
 * client or the preferences. onInit() collects the current values in one state change; after that
 * each setter updates its own part. Repeated taps switch a point cloud option that is stored as
 * text.
 */
#include "ui/settings/PointCloudSettingsController.h"

#include <algorithm>
#include <cmath>

#include <QLoggingCategory>

#include "app/Preferences.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "slam/helper/PushClient.h"
#include "ui/settings/SettingsText.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcPointCloudSettings, "veyrun.settings.pointcloud")

}  // namespace

PointCloudSettingsController::PointCloudSettingsController(CloudEnginManager& viewer,
                                                           Preferences& preferences,
                                                           std::function<qint64()> nowMs,
                                                           QObject* parent)
    : QObject(parent), viewer(viewer), preferences(preferences), nowMs(std::move(nowMs)) {}

void PointCloudSettingsController::setState(State next) {
  if (next == state) return;
  state = next;
  emit stateChanged();
}

QString PointCloudSettingsController::cloudPreviewLabel() const {
  // The English texts give "Cloud Preview(Experimental)".
  return settingsText("settingsPointCloud_CloudPreview", "Cloud Preview") + QLatin1Char('(') +
         settingsText("experimental", "Experimental") + QLatin1Char(')');
}

void PointCloudSettingsController::onInit() {
  State next = state;
  // A value the viewer can't give keeps what the state held, and the other values are still read.
  if (const auto global = viewer.isGlobalPreviewEnabled()) {
    next.globalPreview = *global;
  } else {
    qCWarning(lcPointCloudSettings) << "viewer mode not read:" << global.error().detail;
  }
  next.cloudPreview = PushClient::isPublishing();
  // Only the exact text "true" turns this on; an absent value or any other text counts as off.
  next.showPointCloud =
      preferences.text(QString::fromLatin1(showPointCloudKey)) == QLatin1String("true");
  if (const auto level = viewer.getRenderLevel()) {
    // A stored level, or a cache size, off the slider's range is shown at its nearest end.
    next.renderLevel = std::clamp(*level, minimumLevel, maximumLevel);
  } else {
    qCWarning(lcPointCloudSettings) << "render level not read:" << level.error().detail;
  }
  setState(next);
}

void PointCloudSettingsController::setRenderLevel(double level) {
  // NaN and the infinities have no int value, so they are refused before the cast.
  if (!std::isfinite(level)) return;
  // The cast drops the fraction: 2.9 becomes 2 before it is held to the range.
  const int whole = std::clamp(static_cast<int>(level), minimumLevel, maximumLevel);
  State next = state;
  next.renderLevel = whole;
  setState(next);
  if (const auto set = viewer.setRenderLevel(whole); !set) {
    qCWarning(lcPointCloudSettings) << "render level" << whole << "not set:" << set.error().detail;
  }
}

void PointCloudSettingsController::setGlobalPreviewEnabled(bool enabled) {
  if (const auto set = viewer.setGlobalPreviewEnabled(enabled); !set) {
    qCWarning(lcPointCloudSettings) << "global preview not set:" << set.error().detail;
  }
  State next = state;
  next.globalPreview = enabled;
  setState(next);
}

void PointCloudSettingsController::onChanged(bool enabled) {
  PushClient::setPublishing(enabled);
  State next = state;
  next.cloudPreview = enabled;
  setState(next);
}

void PointCloudSettingsController::onTap() {
  const qint64 now = nowMs();
  // The window runs from the previous tap, not from the first, so a slow series still counts while
  // each gap is shorter than tapWindowMs; a gap of exactly that length starts a new series with
  // this tap as its first.
  if (now - lastTapTime >= tapWindowMs) {
    tapCount = 1;
  } else {
    ++tapCount;
  }
  lastTapTime = now;
  if (tapCount < tapsToToggle) return;
  // Back to 0, so that the next toggle needs a full series again.
  tapCount = 0;
  State next = state;
  next.showPointCloud = !state.showPointCloud;
  preferences.setText(QString::fromLatin1(showPointCloudKey),
                      next.showPointCloud ? QStringLiteral("true") : QStringLiteral("false"));
  // The result is ignored, so a failed sync() does not stop the change on the screen.
  static_cast<void>(preferences.sync());
  setState(next);
}

}  // namespace veyrun
