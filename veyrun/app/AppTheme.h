/*
 * Offers QML the app's colours and font as properties. The colours are fixed, while the font is
 * worked out from the controller's locale at each read.
 */
#pragma once

#include <QColor>
#include <QObject>

#include "app/AppController.h"
#include "widgets/EngineProvided.h"

namespace veyrun {

// The app-wide look; the font follows the language.
class AppTheme : public QObject, public EngineProvided<AppTheme> {
  Q_OBJECT
  Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY fontFamilyChanged)
  Q_PROPERTY(QColor primary READ primary CONSTANT)
  Q_PROPERTY(QColor secondary READ secondary CONSTANT)
  Q_PROPERTY(QColor surface READ surface CONSTANT)
  Q_PROPERTY(QColor disabled READ disabled CONSTANT)
  Q_PROPERTY(QColor titleText READ titleText CONSTANT)
  Q_PROPERTY(QColor bodyText READ bodyText CONSTANT)
  Q_PROPERTY(QColor smallBodyText READ smallBodyText CONSTANT)

 public:
  // Only a reference to the controller is kept, so it must outlive the theme.
  explicit AppTheme(const AppController& controller, QObject* parent = nullptr);

  // "Microsoft YaHei UI" for a locale name beginning "zh", else "Segoe UI";
  // fontconfig falls back to the installed fonts.
  [[nodiscard]] static QString fontFamilyFor(const QString& localeName);
  [[nodiscard]] QString fontFamily() const;

  // The values read as alpha, red, green, blue: 0xFF2F3564 is opaque with red 2F, green 35 and
  // blue 64.
  [[nodiscard]] static QColor primary() { return QColor::fromRgba(0xFF2F3564); }
  [[nodiscard]] static QColor secondary() { return QColor::fromRgba(0xFF0021FA); }
  [[nodiscard]] static QColor surface() { return QColor::fromRgba(0xFFF5F5F5); }
  // Alpha 8A is 138 of 255, so this white is about 54% opaque; fromRgba() is needed here because
  // fromRgb() would ignore the alpha.
  [[nodiscard]] static QColor disabled() { return QColor::fromRgba(0x8AFFFFFF); }
  [[nodiscard]] static QColor titleText() { return QColor::fromRgba(0xFF666666); }
  [[nodiscard]] static QColor bodyText() { return QColor::fromRgba(0xFF333333); }
  [[nodiscard]] static QColor smallBodyText() { return QColor::fromRgba(0xFF999999); }

 Q_SIGNALS:
  // Follows every locale change, even one that leaves the family the same.
  void fontFamilyChanged();

 private:
  const AppController& controller;
};

}  // namespace veyrun
