#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "utils/Result.h"
#include "widgets/intl_input_phone_number/src/utils/phone_number/RegionInfo.h"

namespace veyrun {

// A failure of a phone-number request, told apart from an answer without content.
enum class PhoneServiceErrorCode {
  Unavailable,  // there is no service
  Rejected,     // the service refused the request
  NoContent,    // an answer the caller needed came without content
};

template <class T>
using PhoneServiceResult = Result<T, PhoneServiceErrorCode>;

// The platform's phone-number service. Every request answers asynchronously; an empty optional
// is an answer without content. Numbers are texts, regions ISO alpha-2 codes.
class PhoneNumberService {
 public:
  virtual ~PhoneNumberService() = default;

  virtual QCoro::Task<PhoneServiceResult<std::optional<QString>>> normalizePhoneNumber(
      QString number, QString isoCode) = 0;
  virtual QCoro::Task<PhoneServiceResult<std::optional<bool>>> isValidNumber(QString number,
                                                                             QString isoCode) = 0;
  virtual QCoro::Task<PhoneServiceResult<std::optional<QString>>> formatAsYouType(
      QString number, QString isoCode) = 0;
  virtual QCoro::Task<PhoneServiceResult<std::optional<RegionInfo>>> getRegionInfo(
      QString number, QString isoCode) = 0;
};

}  // namespace veyrun
