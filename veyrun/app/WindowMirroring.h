#pragma once

#include <QObject>

#include "app/SupportedLocale.h"

class QQuickWindow;

namespace veyrun {

// Lays the app's windows out in the reading direction of its language. For a right-to-left
// language the application's layout direction turns right to left and every Quick window's
// root mirrors, its children with it: anchors, rows, lists, layouts and controls of every
// page run from the right. What must read left to right inside such a page (numbers, Latin
// input) turns mirroring off for itself. A window shown later takes the current direction
// as it shows. The viewer's window is not a Quick window and keeps its own layout. UI thread
// only.
class WindowMirroring : public QObject {
  Q_OBJECT

 public:
  // Right to left for Arabic and the other languages written that way.
  [[nodiscard]] static Qt::LayoutDirection directionOf(const SupportedLocale& locale);
  // Switches the app and every window shown to the direction of `locale` at once.
  static void follow(const SupportedLocale& locale);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit WindowMirroring(QObject* application);
  static void mirror(QQuickWindow& window, bool mirrored);
};

}  // namespace veyrun
