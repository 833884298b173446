#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "widgets/intl_input_phone_number/src/utils/phone_number/PhoneNumberUtil.h"

namespace veyrun {

// The phone-number value the input reports and takes as its initial value. Equal values agree
// in number, ISO code and dial code; the tag only tells a newly made value from an old one.
class PhoneNumber {
 public:
  static constexpr int firstTag = 1000;
  static constexpr int lastTag = 99998;

  explicit PhoneNumber(std::optional<QString> phoneNumber = {},
                       std::optional<QString> dialCode = {}, std::optional<QString> isoCode = {});

  [[nodiscard]] const std::optional<QString>& phoneNumber() const { return number; }
  [[nodiscard]] const std::optional<QString>& dialCode() const { return dial; }
  [[nodiscard]] const std::optional<QString>& isoCode() const { return iso; }
  [[nodiscard]] int instanceTag() const { return tag; }

  [[nodiscard]] bool operator==(const PhoneNumber& other) const {
    return number == other.number && iso == other.iso && dial == other.dial;
  }

  // The alpha-2 code of the first table row with this dial code ("+" added when missing).
  [[nodiscard]] static std::optional<QString> getISO2CodeByPrefix(const QString& prefix);

  // The number as the service sees it: E.164 text, the service's calling code (digits) and
  // the region's ISO code.
  [[nodiscard]] static QCoro::Task<PhoneServiceResult<PhoneNumber>> getRegionInfoFromPhoneNumber(
      PhoneNumberUtil util, QString number, std::optional<QString> isoCode);

  // The number's formatted national part for the input field; needs an ISO code and a number.
  [[nodiscard]] static QCoro::Task<PhoneServiceResult<QString>> getParsableNumber(
      PhoneNumberUtil util, PhoneNumber value);

  // `formatted` without a leading "+"-optional calling code and one optional white-space
  // character after it; unchanged when it does not begin with the code.
  [[nodiscard]] static QString withoutCallingCode(const QString& formatted,
                                                  const QString& callingCode);

 private:
  std::optional<QString> number;
  std::optional<QString> dial;
  std::optional<QString> iso;
  int tag;
};

[[nodiscard]] size_t qHash(const PhoneNumber& value, size_t seed = 0) noexcept;

}  // namespace veyrun
