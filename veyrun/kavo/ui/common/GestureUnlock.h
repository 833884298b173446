#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace kavo {

// The slide-to-confirm control's knob arithmetic. Positions are in the control's own
// coordinates and the same units as `blockSize` (the knob's width and height). The QML
// control draws from `knobPosition` and runs the spring-back on `dragOffset`. UI thread only.
class GestureUnlockState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double blockSize READ blockSize WRITE setBlockSize NOTIFY changed)
  Q_PROPERTY(double width READ width NOTIFY changed)
  Q_PROPERTY(double downX READ downX NOTIFY changed)
  Q_PROPERTY(double dragOffset READ dragOffset WRITE setDragOffset NOTIFY changed)
  Q_PROPERTY(double knobPosition READ knobPosition NOTIFY changed)

 public:
  // What a released drag asks of the control.
  enum class Release { Ignored, Unlocked, SpringBack };
  Q_ENUM(Release)

  explicit GestureUnlockState(QObject* parent = nullptr) : QObject(parent) {}

  [[nodiscard]] double blockSize() const { return block; }
  void setBlockSize(double size);
  [[nodiscard]] double width() const { return controlWidth; }
  [[nodiscard]] double downX() const { return down; }
  [[nodiscard]] double dragOffset() const { return offset; }
  void setDragOffset(double value);
  // The knob's left edge: 0 at rest, `width` - `blockSize` at the end.
  [[nodiscard]] double knobPosition() const;

  // Touch-down of a horizontal drag at `x` in a control `currentWidth` wide (0 without a size).
  Q_INVOKABLE void press(double x, double currentWidth);
  Q_INVOKABLE void drag(double x);
  // Drag end. `Unlocked` also emits `unlocked`; on `SpringBack` the control tweens
  // `dragOffset` to 0.
  Q_INVOKABLE kavo::GestureUnlockState::Release release();

 Q_SIGNALS:
  void changed();
  void unlocked();

 private:
  // A drag that began beyond the knob's resting place moves nothing.
  [[nodiscard]] bool outsideKnob() const { return down > block; }

  double block = 50;
  double controlWidth = 0;
  double down = 0;
  double offset = 0;
};

}  // namespace kavo
