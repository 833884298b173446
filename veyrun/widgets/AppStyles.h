#pragma once

#include <QColor>
#include <QObject>
#include <QVariant>
#include <QVariantMap>

#include "utils/ScreenUnits.h"
#include "widgets/EngineProvided.h"

namespace veyrun {

class UiDimens;

// A text's look; sizes in logical pixels.
struct TextStyle {
  QColor color;
  double fontSize = 0;
  int weight = 400;

  [[nodiscard]] QVariantMap toMap() const;
  bool operator==(const TextStyle&) const = default;
};

// A button's look; sizes in logical pixels.
struct ButtonStyle {
  QColor background;
  QColor disabledBackground;
  QColor text;
  QColor border;
  double borderWidth = 0;
  double radius = 0;
  double minWidth = 0;
  double minHeight = 0;
  double horizontalPadding = 0;
  double verticalPadding = 0;
  double fontSize = 0;

  [[nodiscard]] QVariantMap toMap() const;
  bool operator==(const ButtonStyle&) const = default;
};

// A text field's decoration: an underline (`outlined` false) or a filled
// outline; sizes in logical pixels.
struct InputDecoration {
  bool filled = false;
  bool outlined = false;
  QColor fill;
  QColor hint;
  QColor focus;
  QColor border;
  double hintSize = 0;
  double errorSize = 0;
  double radius = 0;
  double borderWidth = 0;
  double disabledBorderWidth = 0;
  double leftPadding = 0;
  double topPadding = 0;
  double rightPadding = 0;
  double bottomPadding = 0;

  [[nodiscard]] QVariantMap toMap() const;
  bool operator==(const InputDecoration&) const = default;
};

// The shared styles of the app's pages and dialogs, scaled to the window's
// design units. QML binds to the maps; every value is decided here. UI thread only.
class AppStyles : public QObject, public EngineProvided<AppStyles> {
  Q_OBJECT
  Q_PROPERTY(QVariantMap inputDecoration READ inputDecoration NOTIFY changed)
  Q_PROPERTY(double standardFontSize READ standardFontSize NOTIFY changed)
  Q_PROPERTY(QVariantMap desktopButtonStyle READ desktopButtonStyleMap NOTIFY changed)
  Q_PROPERTY(QVariantMap activeButtonStyle READ activeButtonStyleMap NOTIFY changed)
  Q_PROPERTY(QVariantMap cancelButtonStyle READ cancelButtonStyleMap NOTIFY changed)
  Q_PROPERTY(QVariantMap confirmButtonStyle READ confirmButtonStyleMap NOTIFY changed)
  Q_PROPERTY(QVariantMap titleStyle READ titleStyleMap NOTIFY changed)
  Q_PROPERTY(QVariantMap commonLabelStyle READ commonLabelStyleMap NOTIFY changed)
  Q_PROPERTY(QVariantMap commonValueStyle READ commonValueStyleMap NOTIFY changed)
  Q_PROPERTY(QColor vyColorTextBg READ vyColorTextBg CONSTANT)

 public:
  explicit AppStyles(const UiDimens& dimens, QObject* parent = nullptr);

  // Underlined field of the mobile screen class.
  [[nodiscard]] static InputDecoration getFormIntputDecor(const ScreenUnits& units,
                                                          double standardFontSize);
  // Filled, round-outlined field of every other class.
  [[nodiscard]] static InputDecoration getTabletFormIntputDecor(const ScreenUnits& units,
                                                                double standardFontSize);
  [[nodiscard]] static ButtonStyle desktopButtonStyle();
  [[nodiscard]] static ButtonStyle activeButtonStyle(const ScreenUnits& units);
  // The standard dialog's outlined buttons and title.
  [[nodiscard]] static ButtonStyle cancelButtonStyle(const ScreenUnits& units);
  [[nodiscard]] static ButtonStyle confirmButtonStyle(const ScreenUnits& units);
  [[nodiscard]] static TextStyle titleStyle(const ScreenUnits& units);
  [[nodiscard]] static TextStyle commonLabelStyle(const ScreenUnits& units);
  [[nodiscard]] static TextStyle commonValueStyle(const ScreenUnits& units);
  // The dark background of flat text-button rows, 0xCC1C2145.
  [[nodiscard]] static QColor vyColorTextBg();

  // The value of a label-and-value row: "-" when there is none.
  Q_INVOKABLE static QString labelValueText(const QVariant& value);

  // The current screen class's field decoration.
  [[nodiscard]] QVariantMap inputDecoration() const;
  // The standard font size of the current screen class.
  [[nodiscard]] double standardFontSize() const;

 Q_SIGNALS:
  void changed();

 private:
  [[nodiscard]] QVariantMap desktopButtonStyleMap() const { return desktopButtonStyle().toMap(); }
  [[nodiscard]] QVariantMap activeButtonStyleMap() const;
  [[nodiscard]] QVariantMap cancelButtonStyleMap() const;
  [[nodiscard]] QVariantMap confirmButtonStyleMap() const;
  [[nodiscard]] QVariantMap titleStyleMap() const;
  [[nodiscard]] QVariantMap commonLabelStyleMap() const;
  [[nodiscard]] QVariantMap commonValueStyleMap() const;

  const UiDimens& dimens;
};

}  // namespace veyrun
