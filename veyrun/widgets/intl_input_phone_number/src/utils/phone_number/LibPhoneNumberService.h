#pragma once

#include "widgets/intl_input_phone_number/src/utils/phone_number/PhoneNumberService.h"

namespace veyrun {

// The phone-number service over libphonenumber in this process. Each request is answered on the
// next turn of the event loop, in request order, as a platform service would answer.
class LibPhoneNumberService final : public PhoneNumberService {
 public:
  QCoro::Task<PhoneServiceResult<std::optional<QString>>> normalizePhoneNumber(
      QString number, QString isoCode) override;
  QCoro::Task<PhoneServiceResult<std::optional<bool>>> isValidNumber(QString number,
                                                                     QString isoCode) override;
  QCoro::Task<PhoneServiceResult<std::optional<QString>>> formatAsYouType(QString number,
                                                                          QString isoCode) override;
  QCoro::Task<PhoneServiceResult<std::optional<RegionInfo>>> getRegionInfo(
      QString number, QString isoCode) override;
};

}  // namespace veyrun
