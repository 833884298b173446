#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>

namespace veyrun {

class CaptureController;

// What "/capture" shows: the stand-by page's registered test-shot controller while it lives.
// When that controller goes (the scanner started working and the stand-by page went) the page
// closes itself instead of reading a removed controller. UI thread only.
class CapturePageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* controller READ controller NOTIFY stateChanged)
  Q_PROPERTY(QString backTip READ backTip CONSTANT)

 public:
  // `closePage` pops the page; it runs at most once.
  CapturePageState(CaptureController* controller, std::function<void()> closePage,
                   QObject* parent = nullptr);

  [[nodiscard]] QObject* controller() const;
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
