#pragma once

#include <algorithm>

#include <QAnimationDriver>
#include <QCoreApplication>

namespace veyrun::test {

// A clock for QML animations that moves only when the test says: once installed, every
// running animation advances by the time `advance` is given, in frames of 16 ms.
class SteppedAnimationDriver : public QAnimationDriver {
 public:
  using QAnimationDriver::QAnimationDriver;

  void step(int milliseconds) {
    // A QML animation joins the clock over two later turns of the event loop (the QML
    // timer starts, then the unified timer).
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
    while (milliseconds > 0) {
      const int frame = std::min(milliseconds, 16);
      now += frame;
      milliseconds -= frame;
      advance();
    }
  }
  [[nodiscard]] qint64 elapsed() const override { return now; }

 protected:
  // Each run of the animation timer starts its clock anew at 0, as the timer does its own
  // reference time; else the next animation would be handed all the time stepped before.
  void start() override {
    now = 0;
    QAnimationDriver::start();
  }

 private:
  qint64 now = 0;
};

}  // namespace veyrun::test
