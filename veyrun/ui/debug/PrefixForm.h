#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace veyrun {

class SlamWifi;

// The add dialog's one field: the prefix typed so far and the validator's message, which is
// checked while the operator types. UI thread only; the lists outlive the form.
class PrefixForm : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the entry page's controller for its add dialog")
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(QString hint READ hint CONSTANT)

 public:
  explicit PrefixForm(const SlamWifi& lists, QObject* parent = nullptr);

  [[nodiscard]] QString text() const { return state.text; }
  void setText(const QString& text);
  [[nodiscard]] QString errorText() const { return state.errorText; }
  [[nodiscard]] static QString hint();

  // The message for a text; empty when it may be added. The prefix is stored lower-cased, so
  // it is compared lower-cased too.
  [[nodiscard]] static QString validate(const SlamWifi& lists, const QString& text);
  // Checks the text and shows its message; true when valid.
  bool check();
  void clear();

 signals:
  void changed();

 private:
  struct State {
    QString text;
    QString errorText;
    bool operator==(const State&) const = default;
  };
  void setState(State next);

  const SlamWifi& lists;
  State state;
};

}  // namespace veyrun
