#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointF>
#include <QSizeF>

#include "kavo/KavoSeams.h"
#include "kavo/ui/status/KavoStatusController.h"
#include "widgets/EngineProvided.h"
#include "widgets/dialog/TimerSource.h"

namespace kavo {

// The floating receiver status window of the main window's overlay. `show` inserts a new
// entry, which the overlay's QML builds (`mounted`) and draws (`firstFrameDrawn`); the window
// then expands and collapses over 200 ms on a tap and moves by drags, with one position for
// portrait and one for landscape. Its content reads the current receiver through a
// `KavoStatusController`. The QML reads it as the singleton `KavoStatusWindow`. UI thread only.
class StatusFloatingWindow : public QObject,
                             public StatusWindow,
                             public veyrun::EngineProvided<StatusFloatingWindow> {
  Q_OBJECT
  // An entry is in the overlay (built or about to be); the QML builds one per entry id.
  Q_PROPERTY(bool entryActive READ entryActive NOTIFY entryChanged)
  Q_PROPERTY(int entryId READ entryId NOTIFY entryChanged)
  Q_PROPERTY(double expandValue READ expandValue NOTIFY drawn)
  Q_PROPERTY(bool expanded READ expanded NOTIFY drawn)
  Q_PROPERTY(bool isPortrait READ isPortrait NOTIFY drawn)
  Q_PROPERTY(QPointF position READ position NOTIFY drawn)
  Q_PROPERTY(kavo::KavoStatusController* status READ status CONSTANT)

 public:
  static constexpr std::chrono::milliseconds expandDuration{200};
  static constexpr std::chrono::milliseconds remeasureDelay{200};
  static constexpr std::chrono::milliseconds frameInterval{20};

  StatusFloatingWindow(veyrun::TimerSource& timers, ReceiverStreams& receivers,
                       QObject* parent = nullptr);
  ~StatusFloatingWindow() override;

  // True once the overlay has built the entry `show` inserted, until `remove`.
  [[nodiscard]] bool isShowing() const override { return held && built; }
  // Removes a built entry first, then inserts a new one starting expanded or collapsed.
  void show(bool expanded, std::function<void(bool)> onExpandChanged) override;
  // Takes a built entry out of the overlay; otherwise does nothing.
  void remove() override;

  // The overlay built the entry of that id: the window starts (its expand value reported
  // once).
  Q_INVOKABLE void mounted(int id);
  // The built entry's first frame was drawn in a window of that size; `unit` is one screen
  // unit in pixels.
  Q_INVOKABLE void firstFrameDrawn(double width, double height, double unit);
  // The application window changed size: measured again 200 ms later, once drawn.
  Q_INVOKABLE void resized(double width, double height);
  // A tap: expands a collapsed or collapsing window, else collapses it.
  Q_INVOKABLE void toggle();
  // A drag by (dx, dy) of a window of the given size, kept inside the application window.
  Q_INVOKABLE void dragBy(double dx, double dy, double itemWidth, double itemHeight);

  [[nodiscard]] bool entryActive() const { return held && !removed; }
  [[nodiscard]] int entryId() const { return currentId; }
  [[nodiscard]] double expandValue() const { return window ? window->expandValue : 0; }
  [[nodiscard]] bool expanded() const { return expandValue() > 0.5; }
  [[nodiscard]] bool isPortrait() const { return !window || window->isPortrait; }
  [[nodiscard]] QPointF position() const;
  [[nodiscard]] QSizeF screenSize() const {
    return window ? QSizeF(window->screenWidth, window->screenHeight) : QSizeF(0, 0);
  }
  [[nodiscard]] bool initialized() const { return window && window->initialized; }
  [[nodiscard]] KavoStatusController* status() { return &statusController; }

 Q_SIGNALS:
  void entryChanged();
  void drawn();

 private:
  // The state of one built entry.
  struct WindowState {
    bool startExpanded = true;
    std::function<void(bool)> onExpandChanged;
    double expandValue = 1;
    double animationFrom = 1;
    double animationTarget = 1;
    int animationFrame = 0;
    bool isPortrait = true;
    double screenWidth = 0;
    double screenHeight = 0;
    double unit = 1;
    bool initialized = false;
    std::optional<QPointF> portraitPosition;
    std::optional<QPointF> landscapePosition;
  };

  void measure(double width, double height);
  void setExpandValue(double value);
  void animateTo(double target);
  void onAnimationFrame();
  void stopTimers();
  std::optional<QPointF>& currentPosition();

  veyrun::TimerSource& timers;
  KavoStatusController statusController;
  bool held = false;
  bool built = false;
  bool removed = false;
  int currentId = 0;
  bool pendingExpanded = true;
  std::function<void(bool)> pendingHandler;
  std::optional<WindowState> window;
  veyrun::TimerSource::Handle animationTimer = 0;
  veyrun::TimerSource::Handle measureTimer = 0;
};

}  // namespace kavo
