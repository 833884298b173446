#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include "kavo/common/utils/InputFormatters.h"

namespace kavo {

// Applies a formatter chain to a text field (its `text` and `cursorPosition`): every edit
// goes through the chain, and a refused one puts the old text and cursor back. In QML:
// FormatterBinding { target: field; kind: "dms" } (or "floatNumber" with `max` and `min',
// "projectName", "projectDescription", "antennaHeight"; an empty kind lets every edit through).
// After each change of the field's text it tells the text the chain left in the field.
class FormatterBinding : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* target READ target WRITE setTarget NOTIFY targetChanged)
  Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
  Q_PROPERTY(QVariant max READ max WRITE setMax NOTIFY kindChanged)
  Q_PROPERTY(QVariant min READ min WRITE setMin NOTIFY kindChanged)

 public:
  explicit FormatterBinding(QObject* parent = nullptr) : QObject(parent) {}

  [[nodiscard]] QObject* target() const { return field; }
  void setTarget(QObject* target);
  [[nodiscard]] const QString& kind() const { return chainKind; }
  void setKind(const QString& kind);
  [[nodiscard]] QVariant max() const { return upper; }
  void setMax(const QVariant& value);
  [[nodiscard]] QVariant min() const { return lower; }
  void setMin(const QVariant& value);
  // A chain of C++'s own instead of a named one.
  void setChain(FormatterChain chain);

 signals:
  void targetChanged();
  void kindChanged();
  // The field's text once the chain has judged a change, as the field shows it.
  void filtered(const QString& text);

 private slots:
  void onTextChanged();
  void onCursorMoved();

 private:
  void rebuildChain();
  [[nodiscard]] EditValue current() const;
  void show(const EditValue& value);

  QPointer<QObject> field;
  QString chainKind;
  QVariant upper;
  QVariant lower;
  FormatterChain chain;
  EditValue accepted;
  bool applying = false;
  QMetaObject::Connection textConnection;
  QMetaObject::Connection cursorConnection;
};

}  // namespace kavo
