/*
 * Tracks one viewer window through a flag. Opening raises the flag and starts runWindow, which
 * waits on the engine until the window has ended; closing only sends the engine a request, and the
 * flag falls when that wait returns.
 */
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
  if (state.windowOpened) return;
  setState({.windowOpened = true});
  // Before the request: a request that fails at once has already run the close sequence.
  appWindow.setStaysOnTop(true);
  runWindow();
}

void PreviewWindow::closePreviewWindow() {
  if (!state.windowOpened) return;
  if (const ViewerResult<void> closed = engine.closeWindow(); !closed) {
    qCWarning(previewWindowLog) << "closing the viewer window failed:" << closed.error().detail;
  }
}

OwnedTask<> PreviewWindow::runWindow() {
  const ViewerResult<void> ran = co_await engine.openPreview();
  if (!ran) qCWarning(previewWindowLog) << "the viewer window failed:" << ran.error().detail;
  // Reached after success and failure alike, so a window that failed to open can be requested
  // again.
  setState({.windowOpened = false});
}

void PreviewWindow::setState(State next) {
  if (next == state) return;
  // Stored before the watchers run, so one that calls windowOpened() already reads the new value.
  state = next;
  opened.set(state.windowOpened);
  emit stateChanged();
}

}  // namespace veyrun
