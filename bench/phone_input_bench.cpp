// One growing edit of the phone-number field end to end (the formatting request and its
// answer applied, the parse with validity and normalisation, the owner's two callbacks)
// against bare libphonenumber calls on the same input in the same run: an as-you-type formatter
// fed from scratch, then Parse, IsValidNumberForRegion and Format(E164). Prints ours ÷
// reference as a speed ratio.
#include <QCoreApplication>
#include <QDeadlineTimer>

#include <benchmark/benchmark.h>

#include <phonenumbers/asyoutypeformatter.h>
#include <phonenumbers/phonenumberutil.h>

#include <memory>
#include <string>

#include "RatioLines.h"
#include "RunRecorder.h"
#include "widgets/intl_input_phone_number/src/widgets/InputWidgetState.h"

namespace {

// The edit: the last digit of a Chinese mobile number typed at the end of the grouped field.
const QString before = QStringLiteral("138 0013 800");
const QString after = QStringLiteral("138 0013 8000");
const std::string dialed = "+8613800138000";
const std::string national = "13800138000";
const std::string region = "CN";

// Runs the event loop until `done` holds; false when it did not within a second.
template <class Done>
bool settle(Done done) {
  const QDeadlineTimer deadline(1000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents);
  return done();
}

void referenceCalls(benchmark::State& state) {
  using i18n::phonenumbers::PhoneNumberUtil;
  const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
  for (auto _ : state) {
    const std::unique_ptr<i18n::phonenumbers::AsYouTypeFormatter> formatter(
        util.GetAsYouTypeFormatter(region));
    std::string formatted;
    for (const char digit : dialed) formatter->InputDigit(digit, &formatted);
    i18n::phonenumbers::PhoneNumber number;
    const bool parsed = util.Parse(national, region, &number) == PhoneNumberUtil::NO_PARSING_ERROR;
    const bool valid = parsed && util.IsValidNumberForRegion(number, region);
    std::string e164;
    if (valid) util.Format(number, PhoneNumberUtil::E164, &e164);
    benchmark::DoNotOptimize(formatted);
    benchmark::DoNotOptimize(e164);
    if (!valid || formatted != "+86 138 0013 8000") state.SkipWithError("unexpected answer");
  }
  state.SetItemsProcessed(state.iterations());
}

void controlEdit(benchmark::State& state) {
  veyrun::PhoneInputSettings settings;
  settings.languageCode = QStringLiteral("en");
  settings.initialNumber = veyrun::PhoneNumber(std::nullopt, std::nullopt, QStringLiteral("CN"));
  veyrun::InputWidgetState input(std::move(settings),
                                 veyrun::PhoneNumberUtil::withLibPhoneNumber());
  int reports = 0;
  bool lastValid = false;
  QObject::connect(&input, &veyrun::InputWidgetState::numberChanged,
                   [](const veyrun::PhoneNumber& number) { benchmark::DoNotOptimize(number); });
  QObject::connect(&input, &veyrun::InputWidgetState::numberValidated, [&](bool valid) {
    lastValid = valid;
    ++reports;
  });
  int formatted = 0;
  QObject::connect(&input, &veyrun::InputWidgetState::fieldValueSet, [&] { ++formatted; });
  for (auto _ : state) {
    state.PauseTiming();
    const int beforeReset = reports;
    input.edit(before, int(before.size()));  // a deletion: parsed, never formatted
    const bool reset = settle([&] { return reports > beforeReset; });
    state.ResumeTiming();
    const int beforeEdit = reports;
    const int formattedBefore = formatted;
    input.edit(after, int(after.size()));
    const bool done = settle([&] { return reports > beforeEdit && formatted > formattedBefore; }) &&
                      lastValid && input.text() == after;
    if (!reset || !done) {
      state.SkipWithError("the edit was not formatted and reported valid");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(referenceCalls)->Name("reference/libphonenumber")->UseRealTime();
BENCHMARK(controlEdit)->Name("ours/growingEdit")->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::function,
                                      {"items_per_second"});
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  veyrun::bench::printRatioOrMissing(recorder, "ours/growingEdit", "reference/libphonenumber",
                                     "speed");
  return 0;
}
