/*
 * Keeps the field's text, the selected country and the number's validity in step. A user edit is
 * cut, formatted and stored, a country pick replaces the selection, and both end in
 * `phoneNumberControllerListener`, which starts an asynchronous parse whose answer reaches the
 * owner through `report`. Two counters settle races: `parseSerial` drops answers overtaken by a
 * later parse, and `userEdits` keeps a late initial number from replacing typed text. The
 * controller can go away during a wait, so the coroutines are static and those that touch it check
 * a QPointer afterwards.
 */
#include "widgets/intl_input_phone_number/src/widgets/InputWidgetState.h"

#include <QLoggingCategory>
#include <QQmlEngine>
#include <QSet>

#include <algorithm>
#include <utility>

#include "utils/Detached.h"
#include "widgets/intl_input_phone_number/src/providers/CountryProvider.h"
#include "widgets/intl_input_phone_number/src/utils/Utils.h"
#include "widgets/intl_input_phone_number/src/widgets/CountryItemLabel.h"

namespace veyrun {

namespace {

Q_LOGGING_CATEGORY(phoneInputLog, "veyrun.phone_input")

// The text the service parses: digits and "+", so an international form stays one.
QString parseTextOf(const QString& text) {
  QString kept;
  // Only ASCII digits count, so "+49 (30) 123-45" becomes "+493012345".
  for (const QChar c : text)
    if ((c >= u'0' && c <= u'9') || c == u'+') kept.append(c);
  return kept;
}

// Keeps the first of equal countries and the order of the rest; `seen` only answers whether a
// country was met before.
QList<Country> withoutRepeats(const QList<Country>& countries) {
  QList<Country> kept;
  QSet<Country> seen;
  for (const Country& country : countries) {
    if (seen.contains(country)) continue;
    seen.insert(country);
    kept.append(country);
  }
  return kept;
}

// No number gives no tag, so an initial number that appears or disappears also counts as a changed
// tag in `updateSettings`.
std::optional<int> tagOf(const std::optional<PhoneNumber>& number) {
  return number ? std::optional<int>(number->instanceTag()) : std::nullopt;
}

}  // namespace

InputWidgetState::InputWidgetState(PhoneInputSettings settings, PhoneNumberUtil service,
                                   QObject* parent)
    : QObject(parent), current(std::move(settings)), util(std::move(service)) {
  // The selection must exist before the initial number is put in, because the parse that follows
  // reads its country from `selected`.
  loadCountries(std::nullopt);
  startInitialise();
}

InputWidgetState::~InputWidgetState() = default;

void InputWidgetState::updateSettings(PhoneInputSettings next) {
  // Read before the move below replaces the old settings.
  const std::optional<int> previousTag = tagOf(current.initialNumber);
  current = std::move(next);
  loadCountries(selected);
  if (previousTag == tagOf(current.initialNumber)) return;
  const std::optional<QString> newCode =
      current.initialNumber ? current.initialNumber->isoCode() : std::nullopt;
  // The first load kept the user's selection. It gives way to the new initial number's country
  // only when the tag changed and the codes differ.
  if (!selected || selected->alpha2Code() != newCode) loadCountries(std::nullopt);
  startInitialise();
}

// Without a country to keep, the selection comes from the initial number's ISO code. A country
// passed in stays selected even if the new list no longer holds it.
void InputWidgetState::loadCountries(std::optional<Country> previouslySelectedCountry) {
  const QList<Country> list = CountryProvider::getCountriesData(current.countryCodes);
  std::optional<Country> selection = std::move(previouslySelectedCountry);
  if (!selection) {
    const QString code =
        current.initialNumber ? current.initialNumber->isoCode().value_or(QString()) : QString();
    selection = Utils::getInitialSelectedCountry(list, code);
  }
  countries = withoutRepeats(list);
  // The drop-down lets go of the old entries when it hears of the new ones.
  const std::unique_ptr<CountrySearchListModel> previous =
      std::exchange(dropdownEntries, std::make_unique<CountrySearchListModel>(countries, locale()));
  // Emits `stateChanged` even for an unchanged selection, so that views fetch the new
  // `dropdownModel` while `previous` is still alive; it is destroyed on return.
  setSelected(std::move(selection));
}

void InputWidgetState::setSelected(std::optional<Country> country) {
  // The formatter is built for one dial code and ISO code, so it is kept only when both stay the
  // same. A missing formatter or a missing country on either side also leads to a rebuild.
  const bool dialCodeChanged = !formatter || !selected || !country ||
                               selected->dialCode() != country->dialCode() ||
                               selected->alpha2Code() != country->alpha2Code();
  // Must come before `rebuildFormatter`, which reads the codes from `selected`.
  selected = std::move(country);
  if (dialCodeChanged) rebuildFormatter();
  emit stateChanged();
}

void InputWidgetState::rebuildFormatter() {
  // Dropped first, so with formatting switched off `formatter` stays null and `edit` skips that
  // step.
  formatter.reset();
  if (!current.formatWhileTyping) return;
  const QString dialCode = selected ? selected->dialCode().value_or(QString()) : QString();
  const QString isoCode = selected ? selected->alpha2Code().value_or(QString()) : QString();
  formatter = std::make_unique<AsYouTypeFormatter>(
      dialCode, isoCode, util, [this] { return field.text; },
      [this](const TextFieldValue& value) { setField(value); });
}

// Stores and announces a value without counting it as a user edit or parsing it; a caller that
// wants it reported calls the listener too.
void InputWidgetState::setField(const TextFieldValue& value) {
  field = value;
  emit fieldValueSet();
}

QString InputWidgetState::errorText() const {
  // `invalid` starts out true, so `userEdited` is what keeps the message away from an untouched
  // field.
  return userEdited && invalid ? current.invalidMessage : QString();
}

double InputWidgetState::selectorBottomGap() const {
  return userEdited && invalid ? current.selectorErrorGap : 0;
}

bool InputWidgetState::dropdown() const {
  return current.selectorConfig.selectorKind == PhoneInputSelectorType::DROPDOWN;
}

bool InputWidgetState::bottomSheet() const {
  return current.selectorConfig.selectorKind == PhoneInputSelectorType::BOTTOM_SHEET;
}

QString InputWidgetState::selectedCode() const {
  return selected ? selected->alpha2Code().value_or(QString()) : QString();
}

QString InputWidgetState::selectedDialCode() const {
  return CountryItemLabel::dialCodeText(selected, current.selectorConfig.padDialCode);
}

QUrl InputWidgetState::selectedFlagSource() const {
  return CountryItemLabel::flagSource(selected);
}

// Gives -1 for no selection and also for a kept selection that the current list does not offer.
int InputWidgetState::selectedIndex() const {
  if (!selected) return -1;
  const auto at = std::find(countries.cbegin(), countries.cend(), *selected);
  return at == countries.cend() ? -1 : int(at - countries.cbegin());
}

QString InputWidgetState::locale() const {
  // The lower-cased copy serves the comparison only. Other codes keep their case because names are
  // looked up by exact key, as with "pt_BR".
  const QString code = current.languageCode.toLower();
  return code == QStringLiteral("nb") || code == QStringLiteral("nn") ? QStringLiteral("no")
                                                                      : current.languageCode;
}

TextFieldValue InputWidgetState::limited(const TextFieldValue& oldValue,
                                         const TextFieldValue& newValue) const {
  const int most = current.maxLength;
  // A limit of zero or less means no limit. With a limit of 15, a 16th character typed into a full
  // field is refused, while 10 characters pasted after 10 others leave the first 15 and move the
  // caret from 20 to 15.
  if (most <= 0 || newValue.text.size() <= most) return newValue;
  // A full field keeps what it had; a longer paste keeps its beginning.
  if (oldValue.text.size() == most && oldValue.selectionBase == oldValue.selectionExtent)
    return oldValue;
  return TextFieldValue{newValue.text.left(most), std::min(newValue.selectionBase, most),
                        std::min(newValue.selectionExtent, most)};
}

void InputWidgetState::edit(const QString& text, int caret) {
  const TextFieldValue typed = TextFieldValue::withCaret(text, caret);
  TextFieldValue next = limited(field, typed);
  if (formatter) next = formatter->formatEditUpdate(field, next);
  field = next;
  userEdited = true;
  // Counted before any signal goes out; a pending `initialiseWidget` compares this number and
  // gives up.
  ++userEdits;
  // The field already shows what was typed, so it is told only when cutting or formatting made
  // something else of it.
  if (next != typed) emit fieldValueSet();
  phoneNumberControllerListener();
}

void InputWidgetState::selectCountry(const QString& alpha2Code) {
  const auto found = std::find_if(countries.cbegin(), countries.cend(),
                                  [&](const Country& c) { return c.alpha2Code() == alpha2Code; });
  // An unknown code is ignored, such as one picked from an open search list whose country has
  // since been dropped by `updateSettings`.
  if (found != countries.cend()) onCountryChanged(*found);
}

void InputWidgetState::selectCountryAt(int index) {
  if (index >= 0 && index < countries.size()) onCountryChanged(countries.at(index));
}

CountrySearchListModel* InputWidgetState::searchList(QObject* owner) {
  // The list copies the countries, so later settings do not change one that is already open.
  // Without an `owner` it lives as long as this controller.
  auto* list = new CountrySearchListModel(countries, locale(), owner ? owner : this);
  // Owned by its popup, never by QML's collector.
  QQmlEngine::setObjectOwnership(list, QQmlEngine::CppOwnership);
  connect(list, &CountrySearchListModel::picked, this, &InputWidgetState::selectCountry);
  return list;
}

void InputWidgetState::onCountryChanged(const Country& country) {
  qCInfo(phoneInputLog) << "country picked:" << country.toString();
  // `country` can refer into `countries`, which a `stateChanged` handler may replace through
  // `updateSettings`. `setSelected` takes a copy, so do not read `country` after this call.
  setSelected(country);
  phoneNumberControllerListener();
}

void InputWidgetState::phoneNumberControllerListener() {
  const std::optional<QString> isoCode = selected ? selected->alpha2Code() : std::nullopt;
  // Text and ISO code are captured now, along with a new serial. If parse 7 answers after parse 8
  // has started, 7 no longer equals `parseSerial` and is dropped.
  detach(parseAndReport(QPointer<InputWidgetState>(this), ++parseSerial, parseTextOf(field.text),
                        isoCode));
}

QCoro::Task<> InputWidgetState::parseAndReport(QPointer<InputWidgetState> self, quint64 serial,
                                               QString parseText, std::optional<QString> isoCode) {
  // Copied before the wait, since `self` may be null afterwards.
  const PhoneNumberUtil service = self->util;
  const PhoneServiceResult<std::optional<QString>> parsed =
      co_await getParsedPhoneNumber(service, parseText, isoCode);
  // The owner may be gone, and a newer edit's parse is the one to report.
  if (!self || self->parseSerial != serial) co_return;
  if (!parsed) co_return;  // the validity check answered without content
  self->report(parseText, *parsed);
}

void InputWidgetState::report(const QString& parseText, const std::optional<QString>& e164) {
  const QString dialCode = selected ? selected->dialCode().value_or(QString()) : QString();
  const std::optional<QString> isoCode = selected ? selected->alpha2Code() : std::nullopt;
  // A number that is not valid is still reported, as dial code plus typed digits: "+49" and "123"
  // give "+49123".
  const PhoneNumber number(e164 ? *e164 : dialCode + parseText, dialCode, isoCode);
  const QPointer<InputWidgetState> self(this);
  emit numberChanged(number);
  if (!self) return;  // the owner removed the control on hearing it
  emit numberValidated(e164.has_value());
  if (!self) return;
  // Set after both signals, so a handler that reads `numberInvalid()` during them sees the
  // previous result.
  invalid = !e164.has_value();
  emit stateChanged();
}

QCoro::Task<PhoneServiceResult<std::optional<QString>>> InputWidgetState::getParsedPhoneNumber(
    PhoneNumberUtil util, QString text, std::optional<QString> isoCode) {
  // Nothing typed or no country counts as not valid, without asking the service.
  if (text.isEmpty() || !isoCode) co_return std::optional<QString>{};
  const std::optional<bool> valid = co_await util.isValidNumber(text, *isoCode);
  if (!valid) co_return failure(PhoneServiceErrorCode::NoContent);
  if (!*valid) co_return std::optional<QString>{};
  const PhoneServiceResult<std::optional<QString>> normalized =
      co_await util.normalizePhoneNumber(text, *isoCode);
  // A failed normalisation is reported as not valid, unlike a validity check without content,
  // which reports nothing.
  if (!normalized) co_return std::optional<QString>{};
  co_return *normalized;
}

void InputWidgetState::startInitialise() {
  if (!current.initialNumber) return;
  detach(initialiseWidget(QPointer<InputWidgetState>(this), *current.initialNumber, userEdits));
}

QCoro::Task<> InputWidgetState::initialiseWidget(QPointer<InputWidgetState> self,
                                                 PhoneNumber initial, quint64 editsAtStart) {
  // Missing, empty or invalid initial numbers leave the field as it is.
  if (!initial.phoneNumber() || initial.phoneNumber()->isEmpty()) co_return;
  const PhoneNumberUtil service = self->util;
  const std::optional<bool> valid =
      co_await service.isValidNumber(*initial.phoneNumber(), initial.isoCode().value_or(QString()));
  if (!self || !valid || !*valid) co_return;
  const PhoneServiceResult<QString> parsable =
      co_await PhoneNumber::getParsableNumber(service, initial);
  if (!self || !parsable) co_return;
  // What the user typed meanwhile wins over the initial number.
  if (self->userEdits != editsAtStart) co_return;
  self->setField(TextFieldValue::withCaret(*parsable, int(parsable->size())));
  // The initial number is parsed and reported like an edit, but `userEdited` stays as it was, so
  // this alone shows no error.
  self->phoneNumberControllerListener();
}

}  // namespace veyrun
