#pragma once

#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include "utils/OwnedTask.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

// The state of a verification code.
enum class ValidateCodeStatus { beforeSend, sent };

// The "Send" suffix of a code field: sends once, then counts 60 s down before
// it can send again. A code already sent is shown dimmed and never counts.
class ValidateCodeSuffixController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the screen that sends the code")
  Q_PROPERTY(QString label READ label NOTIFY labelChanged)
  Q_PROPERTY(bool dimmed READ dimmed CONSTANT)

 public:
  // Answers whether the code was sent; an error text when sending failed.
  using Send = std::function<QCoro::Task<tl::expected<bool, QString>>()>;

  ValidateCodeSuffixController(TimerSource& timers, ValidateCodeStatus status, Send onSend,
                               std::function<void()> onFinish, QObject* parent = nullptr);
  ~ValidateCodeSuffixController() override;

  [[nodiscard]] QString label() const { return shown; }
  [[nodiscard]] bool dimmed() const { return status == ValidateCodeStatus::sent; }
  [[nodiscard]] bool isCounting() const { return counting; }

  Q_INVOKABLE void send();

 Q_SIGNALS:
  void labelChanged();

 private:
  OwnedTask<> runSend();
  [[nodiscard]] static QCoro::Task<tl::expected<bool, QString>> askSend(Send send);
  void startCountDown();
  void tick();
  void show(const QString& text);
  [[nodiscard]] static QString sendText();

  TimerSource& timers;
  ValidateCodeStatus status;
  Send onSend;
  std::function<void()> onFinish;
  QString shown;
  bool counting = false;
  bool sending = false;
  int seconds = 60;
  std::optional<TimerSource::Handle> timer;
};

}  // namespace veyrun
