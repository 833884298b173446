#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include "kavo/rtk/core/GpsState.h"

namespace veyrun {

class SlamPageController;

// What the status items and the landscape header reach outside the work page controller.
struct SlamStatusBarDeps {
  // The RTK module's label of a fix quality (the module comes later in the link order).
  std::function<QString(kavo::GpsState)> fixName;
  // The header's buttons: back pops the page, the others are the page's actions.
  std::function<void()> back = {};
  std::function<void()> deviceInfo = {};
  // A tablet's settings button opens the settings page; a phone's opens the page's menu.
  std::function<void()> settingsPage = {};
};

// The work page's status items and landscape header as texts, colours and flags: RTK fix,
// free storage, battery, run state with temperature, and work time. Reads the work page
// controller, whose RTK fix follows the scanner's module, and sends no request. UI thread only; the
// controller and its device outlive this.
class SlamStatusBarController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the work page makes it")
  Q_PROPERTY(QString deviceName READ deviceName NOTIFY changed)
  Q_PROPERTY(bool showRtk READ showRtk NOTIFY changed)
  Q_PROPERTY(QString satelliteText READ satelliteText NOTIFY changed)
  Q_PROPERTY(QString fixText READ fixText NOTIFY changed)
  Q_PROPERTY(bool fixBold READ fixBold NOTIFY changed)
  Q_PROPERTY(QColor rtkColor READ rtkColor NOTIFY changed)
  Q_PROPERTY(QColor fixColor READ fixColor NOTIFY changed)
  Q_PROPERTY(bool storageReady READ storageReady NOTIFY changed)
  Q_PROPERTY(QString freeSizeText READ freeSizeText NOTIFY changed)
  Q_PROPERTY(QString freeUnitText READ freeUnitText NOTIFY changed)
  Q_PROPERTY(double usedFraction READ usedFraction NOTIFY changed)
  Q_PROPERTY(QColor storageColor READ storageColor NOTIFY changed)
  Q_PROPERTY(bool batteryAsPicture READ batteryAsPicture NOTIFY changed)
  Q_PROPERTY(QString batteryImage READ batteryImage NOTIFY changed)
  Q_PROPERTY(int batteryPercent READ batteryPercent NOTIFY changed)
  Q_PROPERTY(QColor batteryColor READ batteryColor NOTIFY changed)
  Q_PROPERTY(QString stateText READ stateText NOTIFY changed)
  Q_PROPERTY(QColor stateColor READ stateColor NOTIFY changed)
  Q_PROPERTY(bool showTemperature READ showTemperature NOTIFY changed)
  Q_PROPERTY(QString temperatureText READ temperatureText NOTIFY changed)
  Q_PROPERTY(QColor temperatureColor READ temperatureColor NOTIFY changed)
  Q_PROPERTY(bool showWorkTime READ showWorkTime NOTIFY changed)
  Q_PROPERTY(QString workTimeText READ workTimeText NOTIFY changed)

 public:
  SlamStatusBarController(SlamPageController& page, SlamStatusBarDeps deps,
                          QObject* parent = nullptr);
  ~SlamStatusBarController() override;

  [[nodiscard]] QString deviceName() const { return state.deviceName; }
  [[nodiscard]] bool showRtk() const { return state.showRtk; }
  [[nodiscard]] QString satelliteText() const { return state.satelliteText; }
  [[nodiscard]] QString fixText() const { return state.fixText; }
  [[nodiscard]] bool fixBold() const { return state.fixBold; }
  [[nodiscard]] QColor rtkColor() const { return state.rtkColor; }
  [[nodiscard]] QColor fixColor() const { return state.fixColor; }
  [[nodiscard]] bool storageReady() const { return state.storageReady; }
  [[nodiscard]] QString freeSizeText() const { return state.freeSizeText; }
  [[nodiscard]] QString freeUnitText() const { return state.freeUnitText; }
  [[nodiscard]] double usedFraction() const { return state.usedFraction; }
  [[nodiscard]] QColor storageColor() const { return state.storageColor; }
  [[nodiscard]] bool batteryAsPicture() const { return state.batteryAsPicture; }
  [[nodiscard]] QString batteryImage() const { return state.batteryImage; }
  [[nodiscard]] int batteryPercent() const { return state.batteryPercent; }
  [[nodiscard]] QColor batteryColor() const { return state.batteryColor; }
  [[nodiscard]] QString stateText() const { return state.stateText; }
  [[nodiscard]] QColor stateColor() const { return state.stateColor; }
  [[nodiscard]] bool showTemperature() const { return state.showTemperature; }
  [[nodiscard]] QString temperatureText() const { return state.temperatureText; }
  [[nodiscard]] QColor temperatureColor() const { return state.temperatureColor; }
  [[nodiscard]] bool showWorkTime() const { return state.showWorkTime; }
  [[nodiscard]] QString workTimeText() const { return state.workTimeText; }

  // The language changed: the state's words are made again.
  Q_INVOKABLE void refreshTexts() { refresh(); }
  Q_INVOKABLE void back();
  Q_INVOKABLE void showDeviceInfo();
  // `phone`: the layout of the screen the header is on.
  Q_INVOKABLE void openSettings(bool phone);

 signals:
  void changed();
  // The phone's settings button: the header shows the page's settings menu.
  void settingsMenuRequested();

 private:
  struct State {
    QString deviceName;
    bool showRtk = false;
    QString satelliteText;
    QString fixText;
    bool fixBold = false;
    QColor rtkColor;
    QColor fixColor;
    bool storageReady = false;
    QString freeSizeText;
    QString freeUnitText;
    double usedFraction = 0;
    QColor storageColor;
    bool batteryAsPicture = false;
    QString batteryImage;
    int batteryPercent = 0;
    QColor batteryColor;
    QString stateText;
    QColor stateColor;
    bool showTemperature = false;
    QString temperatureText;
    QColor temperatureColor;
    bool showWorkTime = false;
    QString workTimeText;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void refresh() { setState(read()); }
  [[nodiscard]] State read() const;

  SlamPageController& page;
  SlamStatusBarDeps deps;
  State state;
};

}  // namespace veyrun
