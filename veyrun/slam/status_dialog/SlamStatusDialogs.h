#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QUrl>

#include "slam/status_dialog/StatusViewDeps.h"

namespace veyrun {
class ChannelRegistry;
class Global;
class SlamCalibTool;
class SlamDevice;
class TimerSource;
class ToastService;
}  // namespace veyrun

namespace veyrun::work {

// A status dialog ready to show: its controller (started) and the QML file that lays it out.
struct StatusDialog {
  std::unique_ptr<QObject> controller;
  QUrl view;
};

// The views' collaborators in the app: the language and environment of `global`, read at
// each build.
[[nodiscard]] StatusViewDeps statusViewDeps(Global& global, TimerSource& timers,
                                            ToastService& toasts, const ChannelRegistry& channels,
                                            SlamCalibTool& calib);

// The device-status dialog of a scanner chosen by its model: the first-generation dialog for
// `pellar` and `unknown`, else the second-generation one. `onLogChanged` gets each new state
// of the raw-data log switch.
[[nodiscard]] StatusDialog openStatusDialog(SlamDevice& device, StatusViewDeps deps,
                                            bool logEnabled,
                                            std::function<void(bool)> onLogChanged);

}  // namespace veyrun::work
