#pragma once

#include <QtQml/qqmlregistration.h>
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
  QML_ELEMENT
  QML_UNCREATABLE("the work page makes it")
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

  [[nodiscard]] bool showWorkingView() const { return state.showWorkingView; }
  [[nodiscard]] bool showJobOverlay() const { return state.showJobOverlay; }
  [[nodiscard]] QString jobPanel() const { return state.jobPanel; }
  [[nodiscard]] int countDownSeconds() const { return state.countDownSeconds; }
  [[nodiscard]] QString title() const { return state.title; }

  // The viewer's clouds changed outside the controller's reports (a clear).
  Q_INVOKABLE void refresh() { setState(read()); }

 signals:
  void changed();

 private:
  struct State {
    bool showWorkingView = false;
    bool showJobOverlay = false;
    QString jobPanel;
    int countDownSeconds = 0;
    QString title;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  [[nodiscard]] State read() const;
  [[nodiscard]] Inputs inputs() const;
  [[nodiscard]] static QString panelText(JobPanel panel);

  SlamPageController& page;
  WorkPageViewer& viewer;
  State state;
};

}  // namespace veyrun
