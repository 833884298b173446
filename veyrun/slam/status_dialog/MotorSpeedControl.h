#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/controllers/ControlError.h"
#include "slam/status_dialog/StatusFormat.h"
#include "utils/OwnedTask.h"

namespace veyrun {
class ToastService;
}

namespace veyrun::work {

// What the motor-speed entry does on one scanner.
struct MotorSpeedActions {
  std::function<bool()> isWorking;
  std::function<StatusFormat::SpeedRange()> range;
  // Reads the work status again before a speed is sent.
  std::function<QCoro::Task<>()> refreshWorkStatus;
  std::function<QCoro::Task<ControlResult<bool>>(double)> setRotateSpeed;
  // Whether this control toasts the scanner's answer; the first generation's controller
  // toasts it itself.
  bool toastsAnswer = true;
};

// The motor-speed entry of a status view and its dialog: one text shared by the Controls
// field and the dialog's form, the form's message once the operator typed or confirmed, and
// the confirm that sends the speed. UI thread only; the toasts must outlive it.
class MotorSpeedControl : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("a status view makes its motor-speed entry")
  Q_PROPERTY(QString text READ text NOTIFY changed)
  Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString hint READ hint NOTIFY changed)
  Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
  Q_PROPERTY(QString cancelText READ cancelText NOTIFY changed)

 public:
  MotorSpeedControl(ToastService& toasts, MotorSpeedActions actions, QObject* parent = nullptr);

  [[nodiscard]] QString text() const { return state.text; }
  [[nodiscard]] bool dialogOpen() const { return state.open; }
  [[nodiscard]] QString errorText() const;
  [[nodiscard]] QString title() const;
  [[nodiscard]] QString hint() const;
  [[nodiscard]] QString confirmText() const;
  [[nodiscard]] QString cancelText() const;

  // The field's text as the scanner reports it; the form message stays hidden.
  void setText(const QString& text);
  // The tap on the Controls field: a toast while working, else the dialog.
  Q_INVOKABLE void open();
  // The operator typed: the form checks the text from now on.
  Q_INVOKABLE void edit(const QString& text);
  // Confirm: reads the work status, checks the form and sends the speed; the outcome is a
  // toast and the dialog closes, except while the scanner works.
  Q_INVOKABLE void confirm();
  // Cancel, the back action or a tap outside.
  Q_INVOKABLE void dismiss();

 signals:
  void changed();

 private:
  struct State {
    QString text;
    bool open = false;
    bool checked = false;
    bool sending = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void toast(const char* key, const char* english);
  OwnedTask<> runConfirm();

  ToastService& toasts;
  MotorSpeedActions actions;
  State state;
};

}  // namespace veyrun::work
