/*
 * Lets tests of the phone-number input decide what the service says and when. Each of the four
 * service calls records its request, passes a shared gate and only then asks the matching answer
 * function. While the gate is held, the suspended coroutine is kept in a list until the test
 * releases it.
 */
#pragma once

#include <QList>
#include <QString>

#include <coroutine>
#include <functional>
#include <optional>

#include "widgets/intl_input_phone_number/src/utils/phone_number/PhoneNumberService.h"

namespace veyrun::test {

// A phone-number service played by the test: it records every request, answers by the
// test's rules (failure, no content, any text) and, when held, answers only when the test
// releases a request, in whatever order the test chooses.
class FakePhoneNumberService final : public PhoneNumberService {
 public:
  struct Request {
    QString kind;
    QString number;
    QString isoCode;
  };
  using TextAnswer = PhoneServiceResult<std::optional<QString>>;
  using ValidAnswer = PhoneServiceResult<std::optional<bool>>;
  using RegionAnswer = PhoneServiceResult<std::optional<RegionInfo>>;

  // The default answers succeed but carry no content; a failure is a separate state of the result,
  // and the input reacts differently to the two.
  std::function<TextAnswer(const Request&)> normalizeAnswer = [](const Request&) {
    return TextAnswer{std::nullopt};
  };
  std::function<ValidAnswer(const Request&)> validAnswer = [](const Request&) {
    return ValidAnswer{std::nullopt};
  };
  std::function<TextAnswer(const Request&)> formatAnswer = [](const Request&) {
    return TextAnswer{std::nullopt};
  };
  std::function<RegionAnswer(const Request&)> regionAnswer = [](const Request&) {
    return RegionAnswer{std::nullopt};
  };
  // Read when a request reaches the gate. Clearing it lets later requests through but does not
  // resume those already waiting.
  bool held = false;
  QList<Request> requests;

  // Answers the held request `index` (in request order) now.
  void release(qsizetype index) {
    // The slot is emptied before resuming, because the resumed coroutine may append to the list.
    // Slots are never removed, so after release(0) the second held request is still number 1. The
    // index counts held requests only, and so matches a position in requests only if every request
    // so far was held.
    if (index < waiting.size() && waiting[index]) std::exchange(waiting[index], {}).resume();
  }
  [[nodiscard]] qsizetype heldCount() const {
    return std::count_if(waiting.cbegin(), waiting.cend(), [](auto h) { return bool(h); });
  }

  QCoro::Task<TextAnswer> normalizePhoneNumber(QString number, QString isoCode) override {
    const Request request = record("normalize", number, isoCode);
    co_await gate();
    // The answer function runs after the gate, so a test can replace it while the request is held.
    co_return normalizeAnswer(request);
  }
  QCoro::Task<ValidAnswer> isValidNumber(QString number, QString isoCode) override {
    const Request request = record("valid", number, isoCode);
    co_await gate();
    co_return validAnswer(request);
  }
  QCoro::Task<TextAnswer> formatAsYouType(QString number, QString isoCode) override {
    const Request request = record("format", number, isoCode);
    co_await gate();
    co_return formatAnswer(request);
  }
  QCoro::Task<RegionAnswer> getRegionInfo(QString number, QString isoCode) override {
    const Request request = record("region", number, isoCode);
    co_await gate();
    co_return regionAnswer(request);
  }

 private:
  struct Gate {
    FakePhoneNumberService* fake;
    // Without a hold the coroutine goes straight on and never enters the waiting list.
    [[nodiscard]] bool await_ready() const noexcept { return !fake->held; }
    void await_suspend(std::coroutine_handle<> handle) const { fake->waiting.append(handle); }
    void await_resume() const noexcept {}
  };

  // Returns a copy, which stays valid when later requests make the list reallocate.
  Request record(const char* kind, const QString& number, const QString& isoCode) {
    requests.append({QString::fromLatin1(kind), number, isoCode});
    return requests.last();
  }
  Gate gate() { return Gate{this}; }

  QList<std::coroutine_handle<>> waiting;
};

}  // namespace veyrun::test
