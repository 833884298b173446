#pragma once

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "widgets/intl_input_phone_number/src/utils/PhoneNumber.h"

namespace veyrun {

class Global;

// What every account screen shares for the run: the identification mode, the phone and
// e-mail field texts (they follow the user from one screen to the next), the last number a
// phone input reported, and the input font size of the last frame built. Also the form
// validators. One instance, owned by the account composition. UI thread only.
class LoginPageLayout : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made once by AccountPages")
  Q_PROPERTY(bool isByPhone READ isByPhone NOTIFY changed)
  Q_PROPERTY(QString phoneText READ phoneText WRITE setPhoneText NOTIFY changed)
  Q_PROPERTY(QString emailText READ emailText WRITE setEmailText NOTIFY changed)
  Q_PROPERTY(double fontSize READ fontSize NOTIFY changed)
  Q_PROPERTY(bool isTablet READ isTablet NOTIFY changed)

 public:
  explicit LoginPageLayout(QObject* parent = nullptr);

  [[nodiscard]] bool isByPhone() const { return state.byPhone; }
  // Switching clears the other mode's field.
  Q_INVOKABLE void setIsByPhone(bool isByPhone);
  [[nodiscard]] QString phoneText() const { return state.phone; }
  void setPhoneText(const QString& text);
  [[nodiscard]] QString emailText() const { return state.email; }
  void setEmailText(const QString& text);
  [[nodiscard]] double fontSize() const { return state.inputFontSize; }
  [[nodiscard]] bool isTablet() const { return state.tablet; }
  // A frame was built on a screen of this class: 15 sp on phones, 17 sp on tablets.
  Q_INVOKABLE void setScreen(bool isTablet);

  // The number the phone inputs start on; made on first use from the stored user's dial
  // code, else China for "zh", else the United States.
  [[nodiscard]] PhoneNumber currentPhoneNumber(const Global& global);
  void setCurrentPhoneNumber(PhoneNumber number);
  [[nodiscard]] bool hasCurrentPhoneNumber() const { return current.has_value(); }

  // The error texts, none when valid.
  [[nodiscard]] static std::optional<QString> validateEmail(const QString& text);
  [[nodiscard]] static std::optional<QString> validatePwd(const QString& text);
  [[nodiscard]] static std::optional<QString> validateConfirmPassword(const QString& text,
                                                                      const QString& password);
  // The national number: what follows the dial code in the full number; "" without one.
  [[nodiscard]] static QString getActualPhoneNumber(const std::optional<PhoneNumber>& number);
  // A phone-number value for a dial code, its country found by the dial-code lookup.
  [[nodiscard]] static PhoneNumber numberForDialCode(const QString& dialCode,
                                                     std::optional<QString> number = {});

 Q_SIGNALS:
  void changed();

 private:
  struct State {
    bool byPhone = true;
    QString phone;
    QString email;
    double inputFontSize = 15;
    bool tablet = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);

  State state;
  // Not shown: where the phone inputs start.
  std::optional<PhoneNumber> current;
};

}  // namespace veyrun
