#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include "ui/capture/CaptureController.h"

namespace veyrun {

// What "/capture" shows: the stand-by page's registered test-shot controller while it lives.
// When that controller goes (the scanner started working and the stand-by page went) the page
// closes itself instead of reading a removed controller. UI thread only.
class CapturePageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the work screens open the page's state")
  Q_PROPERTY(veyrun::CaptureController* controller READ controller NOTIFY stateChanged)
  Q_PROPERTY(QString backTip READ backTip CONSTANT)

 public:
  // `closePage` pops the page; it runs at most once.
  CapturePageState(CaptureController* controller, std::function<void()> closePage,
                   QObject* parent = nullptr);

  [[nodiscard]] CaptureController* controller() const;
  [[nodiscard]] QString backTip() const;
  // The back button.
  Q_INVOKABLE void close();

 signals:
  void stateChanged();

 private:
  struct State {
    bool controllerGone = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);

  State state;
  QPointer<CaptureController> shown;
  std::function<void()> closePage;
};

}  // namespace veyrun
