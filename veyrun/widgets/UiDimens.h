#pragma once

#include <QObject>
#include <QSizeF>

#include "utils/ScreenUnits.h"
#include "widgets/EngineProvided.h"

namespace veyrun {

// The two layouts a screen chooses between: the mobile screen class is a
// phone, every other class (desktop, tablet, watch) a tablet.
enum class DeviceType { phone, tablet };

// The window's screen-unit scaling for QML: its design size, the units w, h
// and sp that turn design units into logical pixels, and the device type. The
// root item reports every size change, so a resize that changes the screen
// class changes the design size. UI thread only.
class UiDimens : public QObject, public EngineProvided<UiDimens> {
  Q_OBJECT
  Q_PROPERTY(double w READ w NOTIFY changed)
  Q_PROPERTY(double h READ h NOTIFY changed)
  Q_PROPERTY(double sp READ sp NOTIFY changed)
  Q_PROPERTY(QSizeF designSize READ designSize NOTIFY changed)
  Q_PROPERTY(bool isPhone READ isPhone NOTIFY changed)
  Q_PROPERTY(bool isTablet READ isTablet NOTIFY changed)
  Q_PROPERTY(double currentScale READ currentScale NOTIFY changed)
  Q_PROPERTY(double screenWidth READ screenWidth NOTIFY changed)
  Q_PROPERTY(double screenHeight READ screenHeight NOTIFY changed)

 public:
  explicit UiDimens(QObject* parent = nullptr);

  // The window's logical size; before the first call it is the desktop design size.
  Q_INVOKABLE void setWindowSize(double width, double height);

  [[nodiscard]] static DeviceType deviceTypeFor(double logicalWidth);

  [[nodiscard]] const ScreenUnits& units() const { return scaling; }
  [[nodiscard]] double w() const { return scaling.w; }
  [[nodiscard]] double h() const { return scaling.h; }
  [[nodiscard]] double sp() const { return scaling.sp; }
  [[nodiscard]] QSizeF designSize() const;
  [[nodiscard]] DeviceType deviceType() const { return deviceTypeFor(window.width()); }
  [[nodiscard]] bool isPhone() const { return deviceType() == DeviceType::phone; }
  [[nodiscard]] bool isTablet() const { return deviceType() == DeviceType::tablet; }
  // Screens multiply their sizes by it: 1.0 on a phone, 1.3 otherwise.
  [[nodiscard]] double currentScale() const { return isPhone() ? 1.0 : 1.3; }
  [[nodiscard]] double screenWidth() const { return window.width(); }
  [[nodiscard]] double screenHeight() const { return window.height(); }

 Q_SIGNALS:
  void changed();

 private:
  QSizeF window;
  ScreenUnits scaling;
};

}  // namespace veyrun
