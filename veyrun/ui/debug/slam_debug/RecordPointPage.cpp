/*
 * Builds the control-point list and controls for one scanner and ties their start and end to the
 * life of the page.
 */
#include "ui/debug/slam_debug/RecordPointPage.h"

#include "ui/slam/control_point/RecordPointController.h"
#include "ui/slam/control_point/SlamRecordPointControls.h"
#include "widgets/slam/RecordPointList.h"

namespace veyrun {

RecordPointPage::RecordPointPage(SlamDevicePtr device, TimerSource& timers, ToastService& toasts,
                                 OvDialog& dialogs, QObject* parent)
    : QObject(parent), device(std::move(device)), countDownSource(timers) {
  // The parameter of the same name has been moved from, so the member must be read through this.
  if (!this->device) return;
  list = std::make_unique<RecordPointController>(RecordPointControllerDeps{
      .device = *this->device, .timers = timers, .toasts = toasts, .dialogs = dialogs});
  controlsState = std::make_unique<SlamRecordPointControls>(RecordPointControlsDeps{
      .device = *this->device, .timers = timers, .toasts = toasts, .dialogs = dialogs});
  list->onInit();
  controlsState->initState();
}

// Ends the two in the reverse order of their start; both are null when the page opened without a
// scanner.
RecordPointPage::~RecordPointPage() {
  if (controlsState) controlsState->dispose();
  if (list) list->onClose();
}

QObject* RecordPointPage::openPointTable() {
  return list ? list->openTable() : nullptr;
}

}  // namespace veyrun
