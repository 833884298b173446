/*
 * Holds the account screens' shared field values and checks what is typed into them. Each setter
 * copies the state, changes the copy and hands it to one function, which stores it and signals
 * only a real difference. The phone inputs' starting number is kept outside that state, so setting
 * it signals nothing.
 */
#include "ui/login/LoginPageLayout.h"

#include <QRegularExpression>

#include "app/Global.h"
#include "app/Messages.h"

namespace veyrun {

LoginPageLayout::LoginPageLayout(QObject* parent) : QObject(parent) {}

void LoginPageLayout::setState(State next) {
  // Stops a binding that writes back the value it just read from setting off another round of
  // signals.
  if (next == state) return;
  state = std::move(next);
  Q_EMIT changed();
}

// The mode and the cleared field go into one new state, so listeners get a single signal and never
// see the new mode with the old text. The other field is cleared even if the mode stays the same.
void LoginPageLayout::setIsByPhone(bool isByPhone) {
  State next = state;
  next.byPhone = isByPhone;
  if (isByPhone) {
    next.email.clear();
  } else {
    next.phone.clear();
  }
  setState(std::move(next));
}

void LoginPageLayout::setPhoneText(const QString& text) {
  State next = state;
  next.phone = text;
  setState(std::move(next));
}

void LoginPageLayout::setEmailText(const QString& text) {
  State next = state;
  next.email = text;
  setState(std::move(next));
}

void LoginPageLayout::setScreen(bool isTablet) {
  State next = state;
  next.tablet = isTablet;
  next.inputFontSize = isTablet ? 17 : 15;
  setState(std::move(next));
}

PhoneNumber LoginPageLayout::currentPhoneNumber(const Global& global) {
  // Worked out once: a later change of user or locale does not move the start, only
  // setCurrentPhoneNumber() does.
  if (!current) {
    const auto& user = global.user();
    if (user && user->dialCode && !user->dialCode->isEmpty()) {
      current = numberForDialCode(*user->dialCode);
    } else if (global.locale() && global.locale()->languageCode == QLatin1String("zh")) {
      current = PhoneNumber(std::nullopt, QStringLiteral("+86"), QStringLiteral("CN"));
    } else {
      current = PhoneNumber(std::nullopt, QStringLiteral("+1"), QStringLiteral("US"));
    }
  }
  return *current;
}

void LoginPageLayout::setCurrentPhoneNumber(PhoneNumber number) {
  current = std::move(number);
}

std::optional<QString> LoginPageLayout::validateEmail(const QString& text) {
  if (text.trimmed().isEmpty()) {
    return Messages::text("loginPageFormNoteEmailNone", "The email can't be empty");
  }
  static const QRegularExpression pattern(QStringLiteral(R"((^[\w.]+@([\w-]+\.)+[\w-]{2,4}$))"));
  if (!pattern.match(text).hasMatch()) {
    return Messages::text("loginPageFormNoteEmailWrong", "The email address is invalid");
  }
  return std::nullopt;
}

std::optional<QString> LoginPageLayout::validatePwd(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) {
    return Messages::text("loginPageFormNotePasswordNone", "The password can't be empty");
  }
  // Outer spaces do not count: "  abcde  " has 5 characters here and is refused.
  if (trimmed.size() < 6 || trimmed.size() > 32) {
    return Messages::text("loginPageFormNotePasswordWrong",
                          "The password should be 6 to 32 characters");
  }
  return std::nullopt;
}

std::optional<QString> LoginPageLayout::validateConfirmPassword(const QString& text,
                                                                const QString& password) {
  if (auto error = validatePwd(text)) return error;
  // Compared untrimmed, so a space more at either end makes the two differ.
  if (text != password) {
    return Messages::text("loginPageFormPasswordNotSame", "The passwords should be the same");
  }
  return std::nullopt;
}

QString LoginPageLayout::getActualPhoneNumber(const std::optional<PhoneNumber>& number) {
  if (!number || !number->phoneNumber()) return {};
  const QString dial = number->dialCode().value_or(QString());
  // Splitting by an empty string would cut between all characters and leave "" as the last piece,
  // so the number is returned whole.
  if (dial.isEmpty()) return *number->phoneNumber();
  // "+8613800000000" with "+86" splits into "" and "13800000000", and the last piece is taken. A
  // number without the code stays in one piece and comes back whole.
  return number->phoneNumber()->split(dial).last();
}

PhoneNumber LoginPageLayout::numberForDialCode(const QString& dialCode,
                                               std::optional<QString> number) {
  return PhoneNumber(std::move(number), dialCode, PhoneNumber::getISO2CodeByPrefix(dialCode));
}

}  // namespace veyrun
