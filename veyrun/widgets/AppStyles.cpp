/*
 * Builds the look of texts, buttons and input fields as plain value structs, then flattens them
 * into maps that QML reads by key. The static builders depend on nothing but their arguments; the
 * const getters feed them the current units of the UiDimens held by reference. No result is
 * cached: a change of the dimensions is passed on as one signal, and a map is built afresh
 * whenever it is read.
 */
#include "widgets/AppStyles.h"

#include "utils/ScreenClass.h"
#include "utils/UITool.h"
#include "widgets/UiDimens.h"

namespace veyrun {
namespace {
// Colours are written 0xAARRGGBB, alpha first. The phone field uses this one for both its border
// and its focus colour.
constexpr QRgb fieldLine = 0xFFDCDCDC;
// The disabled background in activeButtonStyle() repeats these RGB digits with alpha 0x80, so the
// two have to change together.
constexpr QRgb accentBlue = 0xFF3F67FF;

// Sets what both field kinds have in common. What a caller leaves alone keeps the struct's
// default: the phone field stays unfilled with zero paddings.
InputDecoration sharedDecoration(const ScreenUnits& units, double standardFontSize) {
  InputDecoration decoration;
  // fromRgba() keeps the alpha byte, here 0x99 of 0xFF or 60 %; constructing a QColor straight
  // from the number would make it opaque.
  decoration.hint = QColor::fromRgba(0x99999999);
  // Taken as passed, without another factor, while the error size is scaled here.
  decoration.hintSize = standardFontSize;
  decoration.errorSize = 12 * units.sp;
  decoration.focus = QColor::fromRgba(fieldLine);
  return decoration;
}

// One tone colours both text and border. The lengths, height included, scale with w so the shape
// keeps its proportions: at w = 2 the minimum is 250 × 70 with a radius of 36, just over half the
// height, so the ends are fully round.
ButtonStyle outlinedButton(const ScreenUnits& units, QRgb tone) {
  ButtonStyle style;
  style.background = Qt::transparent;
  style.disabledBackground = Qt::transparent;
  style.text = QColor::fromRgba(tone);
  style.border = QColor::fromRgba(tone);
  style.borderWidth = 1 * units.w;
  style.radius = 18 * units.w;
  style.minWidth = 125 * units.w;
  style.minHeight = 35 * units.w;
  style.fontSize = 14 * units.sp;
  return style;
}
}  // namespace

// These strings are what QML looks up; a key renamed here alone reads as undefined there, with no
// compile error.
QVariantMap TextStyle::toMap() const {
  return {{"color", color}, {"fontSize", fontSize}, {"weight", weight}};
}

// Fields are listed by hand, so one added to the struct reaches QML only once it is added here
// too.
QVariantMap ButtonStyle::toMap() const {
  return {{"background", background},
          {"disabledBackground", disabledBackground},
          {"text", text},
          {"border", border},
          {"borderWidth", borderWidth},
          {"radius", radius},
          {"minWidth", minWidth},
          {"minHeight", minHeight},
          {"horizontalPadding", horizontalPadding},
          {"verticalPadding", verticalPadding},
          {"fontSize", fontSize}};
}

QVariantMap InputDecoration::toMap() const {
  return {{"filled", filled},
          {"outlined", outlined},
          {"fill", fill},
          {"hint", hint},
          {"focus", focus},
          {"border", border},
          {"hintSize", hintSize},
          {"errorSize", errorSize},
          {"radius", radius},
          {"borderWidth", borderWidth},
          {"disabledBorderWidth", disabledBorderWidth},
          {"leftPadding", leftPadding},
          {"topPadding", topPadding},
          {"rightPadding", rightPadding},
          {"bottomPadding", bottomPadding}};
}

// The reference is kept, so `dimens` must outlive this object. Forwarding signal to signal makes
// QML read every bound style again after one change.
AppStyles::AppStyles(const UiDimens& dimens, QObject* parent) : QObject(parent), dimens(dimens) {
  connect(&dimens, &UiDimens::changed, this, &AppStyles::changed);
}

InputDecoration AppStyles::getFormIntputDecor(const ScreenUnits& units, double standardFontSize) {
  InputDecoration decoration = sharedDecoration(units, standardFontSize);
  // Only the two top corners are rounded; the QML draws the line at the bottom.
  decoration.radius = 4;
  decoration.border = QColor::fromRgba(fieldLine);
  // Line widths and radius are plain logical pixels here and do not grow with the units.
  decoration.borderWidth = 0.5;
  decoration.disabledBorderWidth = 0;
  return decoration;
}

InputDecoration AppStyles::getTabletFormIntputDecor(const ScreenUnits& units,
                                                    double standardFontSize) {
  InputDecoration decoration = sharedDecoration(units, standardFontSize);
  decoration.filled = true;
  decoration.outlined = true;
  decoration.fill = QColor::fromRgba(0xFFF5F5F5);
  decoration.border = Qt::white;
  decoration.borderWidth = 1;
  decoration.disabledBorderWidth = 1;
  decoration.radius = 35;
  // All the scaled paddings use w, the top and bottom ones too; at w = 1.5 they become 30 while
  // the radius stays 35.
  decoration.leftPadding = 20 * units.w;
  decoration.topPadding = 20 * units.w;
  decoration.bottomPadding = 20 * units.w;
  decoration.rightPadding = 0;
  return decoration;
}

// Takes no units, so its sizes are fixed at any window size. The minimum sizes stay 0, which
// leaves the paddings and the text to give the button its extent.
ButtonStyle AppStyles::desktopButtonStyle() {
  ButtonStyle style;
  style.background = QColor::fromRgba(0xFF536DFE);  // indigo accent
  style.disabledBackground = QColor::fromRgba(0xFF9E9E9E);
  style.text = Qt::white;
  style.border = Qt::transparent;
  style.horizontalPadding = 20;
  style.verticalPadding = 15;
  style.fontSize = 17;
  return style;
}

// Starts from the outlined shape so that its size matches the cancel and confirm buttons, then
// fills it; the border keeps the accent colour.
ButtonStyle AppStyles::activeButtonStyle(const ScreenUnits& units) {
  ButtonStyle style = outlinedButton(units, accentBlue);
  style.background = QColor::fromRgba(accentBlue);
  style.disabledBackground = QColor::fromRgba(0x803F67FF);
  style.text = Qt::white;
  return style;
}

ButtonStyle AppStyles::cancelButtonStyle(const ScreenUnits& units) {
  return outlinedButton(units, 0xFF999999);
}

ButtonStyle AppStyles::confirmButtonStyle(const ScreenUnits& units) {
  return outlinedButton(units, accentBlue);
}

// Sets a weight of its own; the label and value styles leave it out and get the default 400.
TextStyle AppStyles::titleStyle(const ScreenUnits& units) {
  return {.color = QColor::fromRgba(0xFF333333), .fontSize = 24 * units.sp, .weight = 600};
}

TextStyle AppStyles::commonLabelStyle(const ScreenUnits& units) {
  return {.color = QColor::fromRgba(0x99FFFFFF), .fontSize = 13 * units.sp};
}

TextStyle AppStyles::commonValueStyle(const ScreenUnits& units) {
  return {.color = Qt::white, .fontSize = 13 * units.sp};
}

QColor AppStyles::vyColorTextBg() {
  return QColor::fromRgba(0xCC1C2145);
}

// An invalid or null value and one whose text is empty all give "-". A number 0 is a value and
// shows as "0"; text of blanks is kept as it is.
QString AppStyles::labelValueText(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return QStringLiteral("-");
  const QString text = value.toString();
  return text.isEmpty() ? QStringLiteral("-") : text;
}

// Worked out from the current width at each call, so it follows the window into another screen
// class.
double AppStyles::standardFontSize() const {
  return UITool::of(screenClassFor(dimens.screenWidth()), 0, dimens.units()).bodyFontSize;
}

QVariantMap AppStyles::inputDecoration() const {
  return (dimens.isPhone() ? getFormIntputDecor(dimens.units(), standardFontSize())
                           : getTabletFormIntputDecor(dimens.units(), standardFontSize()))
      .toMap();
}

QVariantMap AppStyles::activeButtonStyleMap() const {
  return activeButtonStyle(dimens.units()).toMap();
}

QVariantMap AppStyles::cancelButtonStyleMap() const {
  return cancelButtonStyle(dimens.units()).toMap();
}

QVariantMap AppStyles::confirmButtonStyleMap() const {
  return confirmButtonStyle(dimens.units()).toMap();
}

QVariantMap AppStyles::titleStyleMap() const {
  return titleStyle(dimens.units()).toMap();
}

QVariantMap AppStyles::commonLabelStyleMap() const {
  return commonLabelStyle(dimens.units()).toMap();
}

QVariantMap AppStyles::commonValueStyleMap() const {
  return commonValueStyle(dimens.units()).toMap();
}

}  // namespace veyrun
