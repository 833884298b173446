/*
 * Passes phone-number requests to a shared service and settles what a missing service or an answer
 * without content means to callers. Normalizing, formatting and region lookup report errors
 * through their result, while the validity check folds them into false. Each request holds its own
 * reference to the service while it waits.
 */
#include "widgets/intl_input_phone_number/src/utils/phone_number/PhoneNumberUtil.h"

#include "widgets/intl_input_phone_number/src/utils/phone_number/LibPhoneNumberService.h"

namespace veyrun {

namespace {

// A bare error without a value type, so it converts to the result type of each request that
// returns it.
auto missingService() {
  return failure(PhoneServiceErrorCode::Unavailable);
}

}  // namespace

PhoneNumberUtil::PhoneNumberUtil(std::shared_ptr<PhoneNumberService> service)
    : service(std::move(service)) {}

// Each call makes a new service; copies of the returned facade share it.
PhoneNumberUtil PhoneNumberUtil::withLibPhoneNumber() {
  return PhoneNumberUtil(std::make_shared<LibPhoneNumberService>());
}

// Each request copies the service first: the task starts at once, so the copy is made before
// the first suspension and outlives this facade.
QCoro::Task<PhoneServiceResult<std::optional<QString>>> PhoneNumberUtil::normalizePhoneNumber(
    QString number, QString isoCode) const {
  const std::shared_ptr<PhoneNumberService> target = service;
  if (!target) co_return missingService();
  co_return co_await target->normalizePhoneNumber(std::move(number), std::move(isoCode));
}

QCoro::Task<std::optional<bool>> PhoneNumberUtil::isValidNumber(QString number,
                                                                QString isoCode) const {
  const std::shared_ptr<PhoneNumberService> target = service;
  if (number.size() < 2 || !target) co_return false;
  const PhoneServiceResult<std::optional<bool>> answer =
      co_await target->isValidNumber(std::move(number), std::move(isoCode));
  // A failure becomes false, but an answer without content stays an empty optional, so callers can
  // still meet three outcomes.
  co_return answer ? *answer : std::optional<bool>{false};
}

QCoro::Task<PhoneServiceResult<std::optional<QString>>> PhoneNumberUtil::formatAsYouType(
    QString number, QString isoCode) const {
  const std::shared_ptr<PhoneNumberService> target = service;
  if (!target) co_return missingService();
  co_return co_await target->formatAsYouType(std::move(number), std::move(isoCode));
}

QCoro::Task<PhoneServiceResult<RegionInfo>> PhoneNumberUtil::getRegionInfo(QString number,
                                                                           QString isoCode) const {
  const std::shared_ptr<PhoneNumberService> target = service;
  if (!target) co_return missingService();
  const PhoneServiceResult<std::optional<RegionInfo>> answer =
      co_await target->getRegionInfo(std::move(number), std::move(isoCode));
  // The error is wrapped anew because the service's result holds an optional record and this one a
  // plain record.
  if (!answer) co_return tl::unexpected(answer.error());
  co_return answer->value_or(RegionInfo{});
}

}  // namespace veyrun
