// The last CORS choice and an older version's caster account on any bytes: what is accepted
// writes back to the same choice, and an account's text form never holds its password.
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
    check(!account->password || account->password->isEmpty() ||
          account->username.contains(*account->password) ||
          !account->toString().contains(*account->password));
  }
  return 0;
}
