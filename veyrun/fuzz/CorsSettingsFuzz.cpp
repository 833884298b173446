// The last CORS choice and an older version's caster account on any bytes: what is accepted
// writes back to the same choice, and an account's text form never depends on its password.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "FuzzCheck.h"
#include "kavo/data/models/cors/CorsSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::fuzz::check;
  const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (const auto settings = kavo::CorsSettings::fromJsonText(text)) {
    const auto again = kavo::CorsSettings::fromJsonText(settings->toJsonText());
    check(again.has_value() && *again == *settings);
  }
  if (const auto account = kavo::JsonAccount::fromJsonText(text)) {
    // A short password can be any piece of the form's own text, so searching the form for it
    // proves nothing: the form must not change when only the password does.
    auto other = *account;
    other.password = account->password.value_or(QString()) + QStringLiteral("\u2022secret");
    check(other.toString() == account->toString());
  }
  return 0;
}
