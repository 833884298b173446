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

  [[nodiscard]] QStringList titles() const;
  [[nodiscard]] int currentIndex() const;
  [[nodiscard]] QString currentTitle() const;
  [[nodiscard]] ColorMode current() const { return mode; }

  // Sets the mode at `index` of `titles` on the viewer; an index off the list
  // does nothing.
  Q_INVOKABLE void choose(int index);
  // The language changed: the titles are read again.
  Q_INVOKABLE void refreshTitles();

 Q_SIGNALS:
  void changed();

 private:
  CloudEnginManager& engine;
  ColorMode mode = ColorMode::TrueColor;
};

}  // namespace veyrun
