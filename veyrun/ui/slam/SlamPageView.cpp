/*
 * Turns the page controller's and the viewer's values into the few decisions the work page's QML
 * shows. Each controller change, and each explicit refresh(), takes a fresh snapshot through
 * inputs(), runs it through the static rules and publishes the result if it differs. The rules
 * depend on their Inputs alone, so they can be checked without a controller.
 */
#include "ui/slam/SlamPageView.h"

#include "ui/slam/WorkPageViewer.h"
#include "ui/slam/control/SlamPageController.h"

namespace veyrun {

SlamPageView::SlamPageView(SlamPageController& page, WorkPageViewer& viewer, QObject* parent)
    : QObject(parent), page(page), viewer(viewer) {
  connect(&page, &SlamPageController::stateChanged, this, &SlamPageView::refresh);
  // Assigned directly, without `changed`: nobody can be connected yet, so the creator reads the
  // first state itself.
  state = read();
}

void SlamPageView::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit changed();
}

SlamPageView::State SlamPageView::read() const {
  const Inputs in = inputs();
  const QString name = page.deviceName();
  return {.showWorkingView = showsWorkingView(in),
          .showJobOverlay = showsJobOverlay(in),
          .jobPanel = panelText(panelOf(in)),
          .countDownSeconds = countDownOf(in),
          .title = page.hasDeviceName() && !name.isEmpty() ? name : QStringLiteral("--")};
}

bool SlamPageView::showsWorkingView(const Inputs& in) {
  return in.isWorking || in.pushedSinceClear;
}

// Saving wins over everything else. Otherwise a job must be running with workTime at 1 or more: a
// count-down of 3 at workTime 0 shows no overlay, at workTime 1 it does.
bool SlamPageView::showsJobOverlay(const Inputs& in) {
  if (in.isSaving) return true;
  return (in.countDown > 0 || !in.isDataReady) && in.isWorking && in.workTime >= 1;
}

// Does not look at isWorking or workTime, so it can name the count-down panel while
// showsJobOverlay() is false.
SlamPageView::JobPanel SlamPageView::panelOf(const Inputs& in) {
  if (in.isSaving) return JobPanel::saving;
  if (!in.isDataReady) return JobPanel::countDown;
  return in.countDown < 1 ? JobPanel::none : JobPanel::countDown;
}

SlamPageView::Inputs SlamPageView::inputs() const {
  return {.isWorking = page.isWorking(),
          .pushedSinceClear = viewer.hasPushedSinceClear(),
          .isSaving = page.isSaving(),
          .isDataReady = page.isDataReady(),
          .countDown = page.countDown(),
          .workTime = page.workTime()};
}

QString SlamPageView::panelText(JobPanel panel) {
  switch (panel) {
    case JobPanel::saving:
      return QStringLiteral("saving");
    case JobPanel::countDown:
      return QStringLiteral("countDown");
    case JobPanel::none:
      break;
  }
  return {};
}

}  // namespace veyrun
