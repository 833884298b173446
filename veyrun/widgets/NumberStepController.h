#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace veyrun {

// The number stepper's decisions: steps of 0.5 between 0.5 and 5, shown with
// one decimal. Numbers outside the range never leave it: a step at or past a
// bound reports that bound, any other result is clamped into the range.
class NumberStepController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by ControlFactory for its page")
  Q_PROPERTY(QString text READ text NOTIFY textChanged)
  Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

 public:
  static constexpr double step = 0.5;
  static constexpr double minimum = 0.5;
  static constexpr double maximum = 5.0;

  // `value` is shown as given until the first step.
  NumberStepController(QString value, bool enabled, QString disabledTip, QObject* parent = nullptr);

  [[nodiscard]] QString text() const { return shown; }
  [[nodiscard]] bool enabled() const { return isEnabled; }
  void setEnabled(bool enabled);

  Q_INVOKABLE void minus();
  Q_INVOKABLE void plus();

  [[nodiscard]] static QString format(double value);

 Q_SIGNALS:
  void textChanged();
  void enabledChanged();
  void changed(double value);
  void reachedMin();
  void reachedMax();
  void tip(const QString& text);  // the disabled tip, for the toast layer

 private:
  [[nodiscard]] double current() const;
  void stepBy(double delta);

  QString shown;
  bool isEnabled;
  QString disabledTip;
};

}  // namespace veyrun
