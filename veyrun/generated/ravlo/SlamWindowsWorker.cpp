/*
 * Runs one viewer window per openPreview call and reports its end through a signal. The binding is
 * kept for later windows.
 */
#include "generated/ravlo/SlamWindowsWorker.h"

#include <QLoggingCategory>

namespace veyrun {

namespace {

Q_LOGGING_CATEGORY(lcWindowsWorker, "veyrun.live.window")

}  // namespace

SlamWindowsWorker::SlamWindowsWorker(QString libraryPath) : libraryPath(std::move(libraryPath)) {}

void SlamWindowsWorker::openPreview() {
  // Checked before the blocking call; the empty text reports this early close as no failure.
  if (closeAsked) {
    qCInfo(lcWindowsWorker) << "viewer window closed before it opened";
    emit openPreviewDone({});
    return;
  }
  if (!binding) binding = std::make_unique<CloudManager>(libraryPath);
  const ViewerResult<void> ran = binding->apiOpenWindow();
  if (!ran) qCWarning(lcWindowsWorker).noquote() << "viewer window failed:" << ran.error().detail;
  emit openPreviewDone(ran ? QString() : ran.error().detail);
}

}  // namespace veyrun
