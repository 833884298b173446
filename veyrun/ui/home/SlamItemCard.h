#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace veyrun {

// What one entry's card on the device grid shows: the entry's controller is one; a view test
// draws a card from any other. UI thread only.
class SlamItemCard : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("an entry's controller, made by the device grid's view")
  Q_PROPERTY(bool isChecking READ isChecking NOTIFY stateChanged)
  Q_PROPERTY(bool isConnected READ isConnected NOTIFY stateChanged)
  // Connected or reachable: the entry is drawn at full strength.
  Q_PROPERTY(bool isLinked READ isLinked NOTIFY stateChanged)
  Q_PROPERTY(QString nameText READ nameText NOTIFY stateChanged)
  Q_PROPERTY(QString idText READ idText NOTIFY stateChanged)
  // The model picture relative to the home's folder; empty for a model without one.
  Q_PROPERTY(QString picture READ picture CONSTANT)

 public:
  using QObject::QObject;

  [[nodiscard]] virtual bool isChecking() const = 0;
  [[nodiscard]] virtual bool isConnected() const = 0;
  [[nodiscard]] virtual bool isLinked() const = 0;
  [[nodiscard]] virtual QString nameText() const = 0;
  [[nodiscard]] virtual QString idText() const = 0;
  [[nodiscard]] virtual QString picture() const = 0;

 signals:
  void stateChanged();
};

}  // namespace veyrun
