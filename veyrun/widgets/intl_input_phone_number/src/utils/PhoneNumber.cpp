/*
 * Builds phone-number values and derives them from raw text by asking the phone-number service.
 * getParsableNumber first runs getRegionInfoFromPhoneNumber, feeds the normalized number and
 * region into as-you-type formatting, then cuts the calling code off; a service failure at any of
 * these steps ends the chain and is passed on. Values made from a service answer carry the dial
 * code as bare digits, while the table lookup compares dial codes with a leading "+".
 */
#include "widgets/intl_input_phone_number/src/utils/PhoneNumber.h"

#include <QHashFunctions>
#include <QJsonObject>

#include <atomic>

#include "widgets/intl_input_phone_number/src/models/Countries.h"

namespace veyrun {

namespace {

// A counter instead of a random draw: a random tag can repeat, and a repeated tag makes the
// input ignore a new initial value.
int nextInstanceTag() {
  static std::atomic<int> drawn{0};
  // The span is 99998 - 1000 + 1 = 98999: draw 0 gives tag 1000, draw 98998 gives 99998, and draw
  // 98999 starts again at 1000.
  constexpr int span = PhoneNumber::lastTag - PhoneNumber::firstTag + 1;
  return PhoneNumber::firstTag + drawn.fetch_add(1, std::memory_order_relaxed) % span;
}

// Absent text gets a fixed hash, so two absent fields, which compare equal, also hash equal.
size_t optionalTextHash(const std::optional<QString>& text) {
  return text ? qHash(*text) : size_t{0x9e3779b9};
}

}  // namespace

PhoneNumber::PhoneNumber(std::optional<QString> phoneNumber, std::optional<QString> dialCode,
                         std::optional<QString> isoCode)
    : number(std::move(phoneNumber)),
      dial(std::move(dialCode)),
      iso(std::move(isoCode)),
      tag(nextInstanceTag()) {}

std::optional<QString> PhoneNumber::getISO2CodeByPrefix(const QString& prefix) {
  if (prefix.isEmpty()) return std::nullopt;
  const QString dialCode = prefix.startsWith('+') ? prefix : QStringLiteral("+") + prefix;
  for (const QJsonValue& row : Countries::countryList()) {
    const QJsonObject fields = row.toObject();
    // Whole texts are compared, so "1684" becomes "+1684" and does not match a row with "+1".
    if (fields.value(QStringLiteral("dial_code")).toString() == dialCode)
      return fields.value(QStringLiteral("alpha_2_code")).toString();
  }
  return std::nullopt;
}

// The parameters are taken by value so that they live in the coroutine frame across both awaits.
QCoro::Task<PhoneServiceResult<PhoneNumber>> PhoneNumber::getRegionInfoFromPhoneNumber(
    PhoneNumberUtil util, QString number, std::optional<QString> isoCode) {
  const PhoneServiceResult<RegionInfo> region =
      co_await util.getRegionInfo(number, isoCode.value_or(QString()));
  if (!region) co_return tl::unexpected(region.error());
  // The region found for the number wins over the caller's, which is just the fallback.
  const QString normalizeIn = region->isoCode.value_or(isoCode.value_or(QString()));
  const PhoneServiceResult<std::optional<QString>> normalized =
      co_await util.normalizePhoneNumber(number, normalizeIn);
  if (!normalized) co_return tl::unexpected(normalized.error());
  // A number the service cannot read gives a value with absent fields here, not an error.
  co_return PhoneNumber(*normalized, region->regionCode, region->isoCode);
}

QCoro::Task<PhoneServiceResult<QString>> PhoneNumber::getParsableNumber(PhoneNumberUtil util,
                                                                        PhoneNumber value) {
  if (!value.iso || !value.number) co_return failure(PhoneServiceErrorCode::NoContent);
  const PhoneServiceResult<PhoneNumber> region =
      co_await getRegionInfoFromPhoneNumber(util, *value.number, value.iso);
  if (!region) co_return tl::unexpected(region.error());
  // Must precede the dereferences below, since an answer without content arrives as absent fields.
  if (!region->iso || !region->number) co_return failure(PhoneServiceErrorCode::NoContent);
  const PhoneServiceResult<std::optional<QString>> formatted =
      co_await util.formatAsYouType(*region->number, *region->iso);
  if (!formatted) co_return tl::unexpected(formatted.error());
  if (!formatted->has_value()) co_return failure(PhoneServiceErrorCode::NoContent);
  co_return withoutCallingCode(**formatted, region->dial.value_or(QString()));
}

QString PhoneNumber::withoutCallingCode(const QString& formatted, const QString& callingCode) {
  // A literal check, so nothing in the service's answer acts as a pattern.
  if (callingCode.isEmpty()) return formatted;
  // With "+49 30 1234" and code "49", the position goes from 1 to 3, then past the blank to 4,
  // leaving "30 1234".
  qsizetype at = formatted.startsWith('+') ? 1 : 0;
  if (!QStringView(formatted).mid(at).startsWith(callingCode)) return formatted;
  at += callingCode.size();
  if (at < formatted.size() && formatted.at(at).isSpace()) ++at;
  return formatted.mid(at);
}

// Mixes just the fields operator== compares; adding the tag would give equal values different
// hashes.
size_t qHash(const PhoneNumber& value, size_t seed) noexcept {
  return qHashMulti(seed, optionalTextHash(value.phoneNumber()), optionalTextHash(value.isoCode()),
                    optionalTextHash(value.dialCode()));
}

}  // namespace veyrun
