#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "utils/OwnedTask.h"
#include "widgets/intl_input_phone_number/src/models/Country.h"
#include "widgets/intl_input_phone_number/src/utils/PhoneNumber.h"
#include "widgets/intl_input_phone_number/src/utils/formatter/AsYouTypeFormatter.h"
#include "widgets/intl_input_phone_number/src/widgets/CountrySearchListModel.h"
#include "widgets/intl_input_phone_number/src/widgets/PhoneInputSettings.h"

namespace veyrun {

// The controller of `InternationalPhoneNumberInput`: the field's text, the offered countries and
// the selection, the formatting while typing and the check of every edit.
//
// The owner builds it with its settings, shows it with InternationalPhoneNumberInput.qml
// (`controller:`) and hears `numberChanged` then `numberValidated` after every parse of a user
// edit, of a country pick and of a valid initial number. Only the newest edit's parse is
// reported; work still pending when the controller goes is dropped. UI thread only.
class InputWidgetState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the screen that shows the input")
  Q_PROPERTY(QString text READ text NOTIFY fieldValueSet)
  Q_PROPERTY(int caret READ caret NOTIFY fieldValueSet)
  Q_PROPERTY(int maxLength READ maxLength NOTIFY stateChanged)
  Q_PROPERTY(bool enabled READ enabled NOTIFY stateChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
  Q_PROPERTY(double selectorBottomGap READ selectorBottomGap NOTIFY stateChanged)
  Q_PROPERTY(double selectorFieldGap READ selectorFieldGap NOTIFY stateChanged)
  Q_PROPERTY(bool selectorInField READ selectorInField NOTIFY stateChanged)
  Q_PROPERTY(bool dropdown READ dropdown NOTIFY stateChanged)
  Q_PROPERTY(bool bottomSheet READ bottomSheet NOTIFY stateChanged)
  Q_PROPERTY(bool selectorEnabled READ selectorEnabled NOTIFY stateChanged)
  Q_PROPERTY(double leadingGap READ leadingGap NOTIFY stateChanged)
  Q_PROPERTY(QString selectedCode READ selectedCode NOTIFY stateChanged)
  Q_PROPERTY(QString selectedDialCode READ selectedDialCode NOTIFY stateChanged)
  Q_PROPERTY(QUrl selectedFlagSource READ selectedFlagSource NOTIFY stateChanged)
  Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY stateChanged)
  Q_PROPERTY(QObject* dropdownModel READ dropdownModel NOTIFY stateChanged)
  Q_PROPERTY(QString locale READ locale NOTIFY stateChanged)

 public:
  InputWidgetState(PhoneInputSettings settings, PhoneNumberUtil util, QObject* parent = nullptr);
  ~InputWidgetState() override;

  // The owner built the control again: the list is rebuilt with the selection kept, and an
  // initial number with a new tag is put in again.
  void updateSettings(PhoneInputSettings next);

  [[nodiscard]] const PhoneInputSettings& settings() const { return current; }
  [[nodiscard]] const std::optional<Country>& selectedCountry() const { return selected; }
  [[nodiscard]] const QList<Country>& countryList() const { return countries; }
  [[nodiscard]] bool numberInvalid() const { return invalid; }

  [[nodiscard]] QString text() const { return field.text; }
  [[nodiscard]] int caret() const { return field.selectionEnd(); }
  [[nodiscard]] int maxLength() const { return current.maxLength; }
  [[nodiscard]] bool enabled() const { return current.enabled; }
  // The owner's error text while the number is not valid, once the user has edited.
  [[nodiscard]] QString errorText() const;
  [[nodiscard]] double selectorBottomGap() const;
  [[nodiscard]] double selectorFieldGap() const { return current.selectorFieldGap; }
  [[nodiscard]] bool selectorInField() const { return current.selectorConfig.selectorInField; }
  [[nodiscard]] bool dropdown() const;
  [[nodiscard]] bool bottomSheet() const;
  // A selector with one country or none cannot be opened.
  [[nodiscard]] bool selectorEnabled() const { return current.enabled && countries.size() > 1; }
  [[nodiscard]] double leadingGap() const { return current.selectorConfig.leadingGap.value_or(0); }
  [[nodiscard]] QString selectedCode() const;
  [[nodiscard]] QString selectedDialCode() const;
  [[nodiscard]] QUrl selectedFlagSource() const;
  [[nodiscard]] int selectedIndex() const;
  [[nodiscard]] QObject* dropdownModel() const { return dropdownEntries.get(); }
  // The language of the list's names: "nb" and "nn" in any case are "no".
  [[nodiscard]] QString locale() const;

  // A user edit of the field (never one the control made): cut to `maxLength`, formatted when
  // it grew, parsed and reported. `fieldValueSet` tells the field when its value changed.
  Q_INVOKABLE void edit(const QString& text, int caret);
  // The selector picked a country: parse the same text again at once.
  Q_INVOKABLE void selectCountry(const QString& alpha2Code);
  Q_INVOKABLE void selectCountryAt(int index);
  // A fresh searchable list of the offered countries for one opening of the dialog or sheet,
  // owned by `owner`; a pick on it selects that country.
  Q_INVOKABLE veyrun::CountrySearchListModel* searchList(QObject* owner);

 signals:
  void numberChanged(const veyrun::PhoneNumber& number);
  void numberValidated(bool valid);
  void stateChanged();
  // The control replaced the field's value (cut, formatted or initial text).
  void fieldValueSet();

 private:
  void loadCountries(std::optional<Country> previouslySelectedCountry);
  void setSelected(std::optional<Country> country);
  void rebuildFormatter();
  void setField(const TextFieldValue& value);
  void phoneNumberControllerListener();
  void onCountryChanged(const Country& country);
  void startInitialise();
  void report(const QString& parseText, const std::optional<QString>& e164);
  TextFieldValue limited(const TextFieldValue& oldValue, const TextFieldValue& newValue) const;

  // The E.164 text when `text` is a valid number of `isoCode`, none when not; an error when
  // the validity check answered without content.
  static QCoro::Task<PhoneServiceResult<std::optional<QString>>> getParsedPhoneNumber(
      PhoneNumberUtil util, QString text, std::optional<QString> isoCode);
  static QCoro::Task<> parseAndReport(QPointer<InputWidgetState> self, quint64 serial,
                                      QString parseText, std::optional<QString> isoCode);
  static QCoro::Task<> initialiseWidget(QPointer<InputWidgetState> self, PhoneNumber initial,
                                        quint64 editsAtStart);

  PhoneInputSettings current;
  PhoneNumberUtil util;
  TextFieldValue field;
  std::optional<Country> selected;
  QList<Country> countries;
  bool invalid = true;
  bool userEdited = false;
  quint64 userEdits = 0;
  quint64 parseSerial = 0;
  std::unique_ptr<AsYouTypeFormatter> formatter;
  std::unique_ptr<CountrySearchListModel> dropdownEntries;
};

}  // namespace veyrun
