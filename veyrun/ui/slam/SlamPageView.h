#pragma once

#include <QObject>
#include <QString>

namespace veyrun {

class SlamPageController;
class WorkPageViewer;

// The work page's layers over its controller: which body shows, whether the job overlay dims
// the page and with which panel, and the header's title. UI thread only; the controller and
// the viewer outlive it.
class SlamPageView final : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool showWorkingView READ showWorkingView NOTIFY changed)
  Q_PROPERTY(bool showJobOverlay READ showJobOverlay NOTIFY changed)
  Q_PROPERTY(QString jobPanel READ jobPanel NOTIFY changed)
  Q_PROPERTY(int countDownSeconds READ countDownSeconds NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)

 public:
  // What the decisions read from the controller and the viewer.
  struct Inputs {
    bool isWorking = false;
    bool pushedSinceClear = false;
    bool isSaving = false;
    bool isDataReady = false;
    int countDown = 0;
    int workTime = 0;
  };
  enum class JobPanel { none, saving, countDown };

  SlamPageView(SlamPageController& page, WorkPageViewer& viewer, QObject* parent = nullptr);

  // After a job the working view stays until the viewer's clouds are cleared.
  [[nodiscard]] static bool showsWorkingView(const Inputs& in);
  [[nodiscard]] static bool showsJobOverlay(const Inputs& in);
  [[nodiscard]] static JobPanel panelOf(const Inputs& in);
  // The start count-down's seconds: -1 while the scanner still initialises.
  [[nodiscard]] static int countDownOf(const Inputs& in) {
    return in.isDataReady ? in.countDown : -1;
  }

  [[nodiscard]] bool showWorkingView() const { return showsWorkingView(inputs()); }
  [[nodiscard]] bool showJobOverlay() const { return showsJobOverlay(inputs()); }
  [[nodiscard]] QString jobPanel() const;
  [[nodiscard]] int countDownSeconds() const { return countDownOf(inputs()); }
  [[nodiscard]] QString title() const;

  // The viewer's clouds changed outside the controller's reports (a clear).
  Q_INVOKABLE void refresh() { emit changed(); }

 signals:
  void changed();

 private:
  [[nodiscard]] Inputs inputs() const;

  SlamPageController& page;
  WorkPageViewer& viewer;
};

}  // namespace veyrun
