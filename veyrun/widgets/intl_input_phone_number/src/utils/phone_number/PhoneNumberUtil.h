#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "widgets/intl_input_phone_number/src/utils/phone_number/PhoneNumberService.h"

namespace veyrun {

// The one way into the phone-number service for the input, its formatter and its value. Holds
// nothing but the service, so copies are cheap and each request keeps the service alive until
// it is answered. A null service is a service that is missing: every request fails.
class PhoneNumberUtil {
 public:
  explicit PhoneNumberUtil(std::shared_ptr<PhoneNumberService> service);

  // The production service: libphonenumber in this process.
  [[nodiscard]] static PhoneNumberUtil withLibPhoneNumber();

  [[nodiscard]] QCoro::Task<PhoneServiceResult<std::optional<QString>>> normalizePhoneNumber(
      QString number, QString isoCode) const;
  // No for a text shorter than two characters (the service is not asked) and for any failure.
  [[nodiscard]] QCoro::Task<std::optional<bool>> isValidNumber(QString number,
                                                               QString isoCode) const;
  [[nodiscard]] QCoro::Task<PhoneServiceResult<std::optional<QString>>> formatAsYouType(
      QString number, QString isoCode) const;
  // An answer without content gives a record with all fields absent.
  [[nodiscard]] QCoro::Task<PhoneServiceResult<RegionInfo>> getRegionInfo(QString number,
                                                                          QString isoCode) const;

 private:
  std::shared_ptr<PhoneNumberService> service;
};

}  // namespace veyrun
