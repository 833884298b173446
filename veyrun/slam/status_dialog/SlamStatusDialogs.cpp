/*
 * Chooses and starts the status dialog for a scanner. The device's runtime type picks the
 * controller and the QML file paired with it, and onInit runs before the pair is returned, so
 * requests are already under way when the caller shows the view. The deps packed by statusViewDeps
 * are moved into that controller.
 */
#include "slam/status_dialog/SlamStatusDialogs.h"

#include "app/Global.h"
#include "slam/controllers/PellarController.h"
#include "slam/controllers/SlamSeries2nd.h"
#include "slam/status_dialog/SlamGen2StatusController.h"
#include "slam/status_dialog/SlamStatusController.h"

namespace veyrun::work {

StatusViewDeps statusViewDeps(Global& global, TimerSource& timers, ToastService& toasts,
                              const ChannelRegistry& channels, SlamCalibTool& calib) {
  // Both lambdas hold `global` by reference and ask it on each call, so it must outlive every copy
  // of them.
  return {.timers = timers,
          .toasts = toasts,
          .channels = channels,
          .calib = calib,
          .env = [&global] { return global.env(); },
          .isZh = [&global] { return global.isZh(); }};
}

StatusDialog openStatusDialog(SlamDevice& device, StatusViewDeps deps, bool logEnabled,
                              std::function<void(bool)> onLogChanged) {
  if (auto* gen2 = qobject_cast<SlamSeries2nd*>(&device)) {
    auto dialog = std::make_unique<SlamGen2StatusController>(*gen2, std::move(deps), logEnabled,
                                                             std::move(onLogChanged));
    dialog->onInit();
    return {std::move(dialog), QUrl(QStringLiteral("qrc:/slam/status_dialog/SlamGen2Status.qml"))};
  }
  if (auto* pellar = qobject_cast<PellarController*>(&device)) {
    auto dialog = std::make_unique<SlamStatusController>(*pellar, std::move(deps), logEnabled,
                                                         std::move(onLogChanged));
    dialog->onInit();
    return {std::move(dialog), QUrl(QStringLiteral("qrc:/slam/status_dialog/SlamStatus.qml"))};
  }
  // Any other device type yields a null controller and an empty URL.
  return {};
}

}  // namespace veyrun::work
