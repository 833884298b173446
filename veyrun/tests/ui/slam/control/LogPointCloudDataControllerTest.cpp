/*
 * Checks that the controller keeps the flag it is built with, signals a change only when the value
 * differs, and logs a single line on closing, caught by a temporary Qt message handler.
 */
#include "ui/slam/control/LogPointCloudDataController.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

// Qt takes a plain function as its message handler, so the list to fill is reached through this
// pointer; while it is null, messages are dropped.
QStringList* capturedLines = nullptr;

void captureLine(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (capturedLines) capturedLines->append(message);
}

TEST(LogPointCloudDataController, startsFromTheHubsFlagAndSaysWhenItCloses) {
  for (const bool flag : {true, false}) {
    LogPointCloudDataController controller(flag);
    EXPECT_EQ(controller.isLogNeeded(), flag);
    QSignalSpy changed(&controller, &LogPointCloudDataController::isLogNeededChanged);
    controller.setIsLogNeeded(!flag);
    controller.setIsLogNeeded(!flag);
    EXPECT_EQ(changed.count(), 1);

    QStringList lines;
    capturedLines = &lines;
    QLoggingCategory::setFilterRules(QStringLiteral("veyrun.work.log.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(captureLine);
    controller.onClose();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    capturedLines = nullptr;
    EXPECT_EQ(lines, QStringList{"LogPointCloudDataController close"});
  }
}

}  // namespace
}  // namespace veyrun
