#pragma once

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "utils/Observable.h"

namespace kavo {

class ReceiverStreams;
class RtkStatus;

// Follows the receiver's error reports for the two caster failures the CORS form's status
// line shows: the account error (bit 11 of the first error code) and the login error (bit
// 12). Both are none until the first error report; other records change nothing. UI thread
// only; the streams must outlive the controller or its close.
class NtripStatusController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the CORS form")
  // "--", "Account Error" or "Login Error", in the module's current language.
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  // The dot is red while either error is set.
  Q_PROPERTY(bool hasError READ hasError NOTIFY changed)

 public:
  // Subscribes at once (the controller's init).
  explicit NtripStatusController(ReceiverStreams& receivers, QObject* parent = nullptr);
  ~NtripStatusController() override;

  [[nodiscard]] std::optional<bool> corsAccountError() const { return accountError; }
  [[nodiscard]] std::optional<bool> corsLoginError() const { return loginError; }
  [[nodiscard]] QString statusText() const;
  [[nodiscard]] bool hasError() const {
    return accountError.value_or(false) || loginError.value_or(false);
  }

  // Ends the subscription; nothing changes afterwards.
  void close();

 Q_SIGNALS:
  void changed();

 private:
  void onStatus(const RtkStatus& status);

  veyrun::Subscription subscription;
  std::optional<bool> accountError;
  std::optional<bool> loginError;
};

}  // namespace kavo
