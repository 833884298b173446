#pragma once

#include <QObject>
#include <QStringList>

#include "generated/ravlo/ViewModes.h"

namespace veyrun {

class CloudEnginManager;

// The colour-mode drop-down's state: the modes' titles in list order and the
// chosen one, which starts at the viewer's colour mode when the button is
// built. A viewer failure keeps the shown mode and is logged. UI thread only.
class RenderModeButtonController : public QObject {
  Q_OBJECT
  Q_PROPERTY(QStringList titles READ titles NOTIFY changed)
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
  Q_PROPERTY(QString currentTitle READ currentTitle NOTIFY changed)

 public:
  // `engine` outlives the controller; its colour mode is read here.
  explicit RenderModeButtonController(CloudEnginManager& engine, QObject* parent = nullptr);

  [[nodiscard]] QStringList titles() const { return state.titles; }
  [[nodiscard]] int currentIndex() const;
  [[nodiscard]] QString currentTitle() const { return state.currentTitle; }
  [[nodiscard]] ColorMode current() const { return state.mode; }

  // Sets the mode at `index` of `titles` on the viewer; an index off the list
  // does nothing.
  Q_INVOKABLE void choose(int index);
  // The language changed: the titles are read again.
  Q_INVOKABLE void refreshTitles();

 Q_SIGNALS:
  void changed();

 private:
  // The titles are texts of the current language, so they are part of what is shown.
  struct State {
    ColorMode mode = ColorMode::TrueColor;
    QStringList titles;
    QString currentTitle;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  // The state of `mode` with the titles in the current language.
  [[nodiscard]] static State shownFor(ColorMode mode);

  CloudEnginManager& engine;
  State state;
};

}  // namespace veyrun
