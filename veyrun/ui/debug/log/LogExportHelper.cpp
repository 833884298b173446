/*
 * Zips the log folder into an export folder under the documents after a short wait, and returns
 * the outcome as a value.
 */
#include "ui/debug/log/LogExportHelper.h"

#include <chrono>

#include <QDir>
#include <QLoggingCategory>

#include <qcoro/qcorotimer.h>

#include "app/AppFolders.h"
#include "utils/log/LogFileHelper.h"

namespace veyrun {
namespace {
// Debug messages of this category are off by default.
Q_LOGGING_CATEGORY(lcLogExport, "veyrun.log.export", QtInfoMsg)
}  // namespace

QString LogExportHelper::exportFolder() {
  return QDir(AppFolders::current().documents).filePath(QStringLiteral("Export/VEYRUN/Log"));
}

OwnedTask<kavo::ExportInfo> LogExportHelper::start() {
  using namespace std::chrono_literals;
  // Lets the confirmation dialog go before the work starts.
  co_await QCoro::sleepFor(500us);
  const auto archive = co_await LogFileHelper::zipLogTo(exportFolder(), FolderEntries::include);
  if (!archive) {
    qCWarning(lcLogExport).noquote() << "log export failed:" << archive.error().detail;
    // Here data holds the error text, not a path, so callers must check state before using it.
    co_return kavo::ExportInfo{.state = kavo::ExportState::error, .data = archive.error().detail};
  }
  co_return kavo::ExportInfo{.state = kavo::ExportState::end, .data = *archive};
}

}  // namespace veyrun
