#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace veyrun {

// Where a dropped pill comes to rest: the side it is anchored to, its distance x from that
// side and the distance y of its top from the top of the screen.
struct FloatingPlacement {
  bool isLeft = false;
  double x = 0;
  double y = 0;
  bool operator==(const FloatingPlacement&) const = default;
};

// The sizes a drop is judged by: the pill (w, h), the screen (width, height), all in logical
// pixels, and the margin m in logical pixels (10 screen units).
struct FloatingFrame {
  double w = 0;
  double h = 0;
  double width = 0;
  double height = 0;
  double margin = 10;
};

// The pill of photos still to save, floating over every screen in the app's overlay: shown or
// not, and where it rests. At most one pill at a time; each `show` starts a new pill at its
// initial place. UI thread only.
class SlamFloatingStatus : public QObject {
  Q_OBJECT
  // The pill's QML file is SlamFloatingStatus.
  QML_NAMED_ELEMENT(FloatingStatus)
  QML_UNCREATABLE("the work screens make the one floating status")
  Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
  // Counts the pills shown, so the overlay makes a new one for each show.
  Q_PROPERTY(int generation READ generation NOTIFY shownChanged)
  Q_PROPERTY(bool isLeft READ isLeft NOTIFY placementChanged)
  Q_PROPERTY(double offsetX READ offsetX NOTIFY placementChanged)
  Q_PROPERTY(double offsetY READ offsetY NOTIFY placementChanged)
  // Read again for each pill, so a pill after a language change speaks it.
  Q_PROPERTY(QString tooltipText READ tooltipText NOTIFY shownChanged)

 public:
  // Below this many logical pixels from the top and bottom a pill does not rest.
  static constexpr double edgeBand = 56;

  using QObject::QObject;

  // Replaces a pill on screen by a new one.
  Q_INVOKABLE void show();
  // Does nothing while no pill is shown.
  Q_INVOKABLE void remove();

  // The initial place on a screen (x 10 units from the right, top at 80 % of the height plus
  // 55 units), taken once the pill's screen size is known.
  Q_INVOKABLE void layout(double screenHeight, double unit);
  // Snaps a drop at (dx, dy), the dragged copy's top-left corner, to the nearer side.
  Q_INVOKABLE void drop(double dx, double dy, double w, double h, double screenWidth,
                        double screenHeight, double unit);

  [[nodiscard]] static FloatingPlacement checkOffset(double dx, double dy,
                                                     const FloatingFrame& frame);

  [[nodiscard]] bool shown() const { return state.shown; }
  [[nodiscard]] int generation() const { return state.generation; }
  [[nodiscard]] bool isLeft() const { return state.placement.isLeft; }
  [[nodiscard]] double offsetX() const { return state.placement.x; }
  [[nodiscard]] double offsetY() const { return state.placement.y; }
  [[nodiscard]] QString tooltipText() const;

 signals:
  // A new pill or none; a move of the pill on screen is a placement change alone.
  void shownChanged();
  void placementChanged();

 private:
  struct State {
    bool shown = false;
    int generation = 0;
    FloatingPlacement placement;
    bool operator==(const State&) const = default;
  };
  // The placement's signal first: a new pill starts at its new place.
  void setState(State next);
  void place(FloatingPlacement next);

  State state;
  bool laidOut = false;
};

}  // namespace veyrun
