/*
 * Gives the camera-error indicator its two operations, a yes/no check and the list of texts. Both
 * go through one coroutine that first asks the current scanner for its error status and then takes
 * the texts from the status held by the concrete controller.
 */
#include "ui/debug/slam_debug/CameraErrorChecks.h"

#include "slam/controllers/PellarController.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/controllers/SlamSeries2nd.h"

namespace veyrun {
namespace {

// A device of neither class, or one without a status yet, gives an empty list, which counts as no
// error.
QStringList lastCameraErrors(const SlamDevice& device) {
  if (const auto* pellar = dynamic_cast<const PellarController*>(&device)) {
    const auto status = pellar->errorStatus();
    return status ? status->getCameraErrors() : QStringList();
  }
  if (const auto* series2nd = dynamic_cast<const SlamSeries2nd*>(&device)) {
    const auto status = series2nd->errorStatus();
    return status ? status->getCameraErrors() : QStringList();
  }
  return {};
}

QCoro::Task<QStringList> readCameraErrors(SlamRepository* repository) {
  const SlamDevicePtr device = repository->currentDevice();
  if (!device) co_return QStringList();
  const auto read = co_await device->getErrorStatus();
  // The answer itself is dropped: after a failed request the texts come from whatever status the
  // controller still holds.
  static_cast<void>(read);
  co_return lastCameraErrors(*device);
}

}  // namespace

ErrorStateController::Operations cameraErrorChecks(SlamRepository& repository) {
  return {.detect = [&repository]() -> QCoro::Task<bool> {
            const QStringList errors = co_await readCameraErrors(&repository);
            co_return !errors.isEmpty();
          },
          .errors = [&repository]() -> QCoro::Task<QStringList> {
            return readCameraErrors(&repository);
          }};
}

}  // namespace veyrun
