/*
 * Writes one debug line when the log switch closes; the switch's state is left unchanged.
 */
#include "ui/slam/control/LogPointCloudDataController.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLogPointCloud, "veyrun.work.log")

namespace veyrun {

void LogPointCloudDataController::onClose() {
  qCDebug(lcLogPointCloud) << "LogPointCloudDataController close";
}

}  // namespace veyrun
