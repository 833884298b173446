#pragma once

#include <optional>

#include <QLocale>
#include <QString>

namespace veyrun::l10n {

// A locale as the UI toolkit hands it over: a language code, an optional script
// code and an optional country code. A country that is present but empty is
// kept apart from a missing one, because the two name different catalogues.
struct LocaleId {
  QString languageCode;
  QString scriptCode;
  std::optional<QString> countryCode;

  // Deprecated codes are read as their preferred values ("iw" as "he", "BU" as "MM").
  [[nodiscard]] static LocaleId fromCodes(QString language, QString script = {},
                                          std::optional<QString> country = std::nullopt);
  [[nodiscard]] static LocaleId fromQLocale(const QLocale& locale);

  // "zh_CN": the codes that are present and not empty, joined by "_".
  [[nodiscard]] QString textForm() const;
  // "zh-CN": the same joined by "-".
  [[nodiscard]] QString languageTag() const;
  // The name a load uses: the language alone when the country is present but
  // empty, else the text form.
  [[nodiscard]] QString loadName() const;

  bool operator==(const LocaleId&) const = default;
};

}  // namespace veyrun::l10n
