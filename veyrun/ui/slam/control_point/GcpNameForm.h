#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace veyrun {

class CaptureController;

// The name form of the add dialog: the name field's text, checked only when the operator
// confirms. UI thread only.
class GcpNameForm : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the control-point controls make it")
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(bool hasNameField READ hasNameField NOTIFY changed)
  // The test shot of a feature dialog, or null: the dialog shows the capture panel with it.
  Q_MOC_INCLUDE("ui/capture/CaptureController.h")
  Q_PROPERTY(veyrun::CaptureController* capture READ capture NOTIFY changed)

 public:
  explicit GcpNameForm(QObject* parent = nullptr) : QObject(parent) {}

  [[nodiscard]] QString name() const { return state.name; }
  void setName(const QString& next);
  [[nodiscard]] QString errorText() const { return state.errorText; }
  [[nodiscard]] bool hasNameField() const { return state.hasNameField; }
  void setHasNameField(bool hasField);
  [[nodiscard]] CaptureController* capture() const;
  void setCapture(QObject* next);

  // True when there is no field or its name passes; else the rule's text shows under it.
  bool validate();
  // Empties the name and its message.
  void clear();

 signals:
  void changed();

 private:
  struct State {
    QString name;
    QString errorText;
    bool hasNameField = false;
    QObject* capture = nullptr;
    bool operator==(const State&) const = default;
  };
  void setState(State next);

  State state;
};

}  // namespace veyrun
