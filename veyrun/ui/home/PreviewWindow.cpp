#include "ui/home/PreviewWindow.h"

#include <QLoggingCategory>
#include <QPointer>

#include "generated/ravlo/CloudEnginManager.h"
#include "ui/home/AppWindowOnTop.h"

namespace veyrun {
namespace {
Q_LOGGING_CATEGORY(previewWindowLog, "veyrun.ui.home.preview")
}

PreviewWindow::PreviewWindow(CloudEnginManager& engine, AppWindowOnTop& appWindow, QObject* parent)
    : QObject(parent), engine(engine), appWindow(appWindow) {}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::openPreviewWindow() {
  if (opened.value()) return;
  setOpened(true);
  // Before the request: a request that fails at once has already run the close sequence.
  appWindow.setStaysOnTop(true);
  runWindow();
}

void PreviewWindow::closePreviewWindow() {
  if (!opened.value()) return;
  if (const ViewerResult<void> closed = engine.closeWindow(); !closed) {
    qCWarning(previewWindowLog) << "closing the viewer window failed:" << closed.error().detail;
  }
}

OwnedTask<> PreviewWindow::runWindow() {
  const ViewerResult<void> ran = co_await engine.openPreview();
  if (!ran) qCWarning(previewWindowLog) << "the viewer window failed:" << ran.error().detail;
  setOpened(false);
}

void PreviewWindow::setOpened(bool next) {
  if (next == opened.value()) return;
  opened.set(next);
  emit windowOpenedChanged(next);
}

}  // namespace veyrun
