/*
 * Answers phone-number requests with libphonenumber on the application object's thread. Each
 * request first waits for NextEventLoopTurn, then runs the library synchronously, so its work
 * occupies the event loop. Text the library cannot parse is still a successful answer, either
 * without content or, for the validity check, false. No request state is kept in between:
 * as-you-type formatting replays its whole text through a new library formatter. The application
 * object must exist and its event loop must run, or requests never resume.
 */
#include "widgets/intl_input_phone_number/src/utils/phone_number/LibPhoneNumberService.h"

#include <QCoreApplication>

#include <phonenumbers/asyoutypeformatter.h>
#include <phonenumbers/phonenumberutil.h>

#include <coroutine>
#include <memory>
#include <set>

namespace veyrun {

namespace {

using LibUtil = i18n::phonenumbers::PhoneNumberUtil;
using LibNumber = i18n::phonenumbers::PhoneNumber;

// Posted calls to one receiver run in posting order, so answers keep the order of requests.
struct NextEventLoopTurn {
  // Never ready, so a caller does not get its answer within the call that asked, even for trivial
  // input.
  [[nodiscard]] bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting) const {
    // Queued on the application object, so the coroutine resumes on that object's thread. The
    // handle does not own the coroutine, whose frame must still exist when the call runs.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
  }
  void await_resume() const noexcept {}
};

// The library owns this single instance; it must not be deleted here.
const LibUtil& library() {
  return *LibUtil::GetInstance();
}

// The region matters for a number in national form; one that starts with "+" carries its own
// calling code.
std::optional<LibNumber> libParsed(const QString& number, const QString& isoCode) {
  LibNumber result;
  if (library().Parse(number.toStdString(), isoCode.toStdString(), &result) !=
      LibUtil::NO_PARSING_ERROR)
    return std::nullopt;
  return result;
}

std::optional<QString> libFormatted(const LibNumber& number, LibUtil::PhoneNumberFormat format) {
  std::string text;
  library().Format(number, format, &text);
  return QString::fromStdString(text);
}

bool isKnownRegion(const QString& isoCode) {
  // Filled once, on the first call. The lookup is exact, so an empty or lower-case code is not
  // known.
  static const std::set<std::string> regions = [] {
    std::set<std::string> known;
    library().GetSupportedRegions(&known);
    return known;
  }();
  return regions.contains(isoCode.toStdString());
}

}  // namespace

QCoro::Task<PhoneServiceResult<std::optional<QString>>> LibPhoneNumberService::normalizePhoneNumber(
    QString number, QString isoCode) {
  co_await NextEventLoopTurn{};
  const std::optional<LibNumber> parsedNumber = libParsed(number, isoCode);
  // The outer result is a success and the inner optional is empty, which callers must tell apart
  // from a failure.
  if (!parsedNumber) co_return std::optional<QString>{};
  co_return libFormatted(*parsedNumber, LibUtil::E164);
}

// Validity is judged for the given region, so a number that is valid elsewhere gives false.
QCoro::Task<PhoneServiceResult<std::optional<bool>>> LibPhoneNumberService::isValidNumber(
    QString number, QString isoCode) {
  co_await NextEventLoopTurn{};
  const std::optional<LibNumber> parsedNumber = libParsed(number, isoCode);
  // A text the library cannot read is a number that is not valid.
  co_return std::optional<bool>{
      parsedNumber && library().IsValidNumberForRegion(*parsedNumber, isoCode.toStdString())};
}

QCoro::Task<PhoneServiceResult<std::optional<QString>>> LibPhoneNumberService::formatAsYouType(
    QString number, QString isoCode) {
  co_await NextEventLoopTurn{};
  // The library would still group a "+" number by its calling code; a region it does not know
  // (Antarctica, Netherlands Antilles, ...) gets no formatting instead of a neighbour's.
  if (number.isEmpty() || !isKnownRegion(isoCode)) co_return std::optional<QString>{};
  const std::unique_ptr<i18n::phonenumbers::AsYouTypeFormatter> formatter(
      library().GetAsYouTypeFormatter(isoCode.toStdString()));
  std::string result;
  // Each call overwrites the result with the form of all characters so far, so the last one leaves
  // the whole text formatted. Going by code points keeps a surrogate pair together as one
  // character.
  for (const uint character : number.toUcs4())
    formatter->InputDigit(static_cast<i18n::phonenumbers::char32>(character), &result);
  co_return std::optional<QString>{QString::fromStdString(result)};
}

QCoro::Task<PhoneServiceResult<std::optional<RegionInfo>>> LibPhoneNumberService::getRegionInfo(
    QString number, QString isoCode) {
  co_await NextEventLoopTurn{};
  const std::optional<LibNumber> parsedNumber = libParsed(number, isoCode);
  if (!parsedNumber) co_return std::optional<RegionInfo>{};
  std::string region;
  // The region comes from the parsed number, not from the isoCode argument, so the two can differ
  // where countries share a calling code.
  library().GetRegionCodeForNumber(*parsedNumber, &region);
  RegionInfo info{.regionCode = QString::number(parsedNumber->country_code()),
                  .isoCode = std::nullopt,
                  .formattedPhoneNumber = libFormatted(*parsedNumber, LibUtil::INTERNATIONAL)};
  // "ZZ" is the library's word for no region.
  if (region != "ZZ") info.isoCode = QString::fromStdString(region);
  co_return info;
}

}  // namespace veyrun
