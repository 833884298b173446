#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

#include "utils/Result.h"

namespace veyrun {

enum class CountryErrorCode { MissingAlpha2Code, NotText, BadTranslations };

// One row of the country table as a value. Equality and hash look at the three codes only,
// so lists can drop repeated countries through a set.
class Country {
 public:
  using Translations = QMap<QString, QString>;

  // Reads a table row (or any map of the same keys); rows of the built-in table always succeed.
  [[nodiscard]] static Result<Country, CountryErrorCode> fromJson(const QJsonObject& row);

  [[nodiscard]] const std::optional<QString>& name() const { return nameText; }
  [[nodiscard]] const std::optional<QString>& alpha2Code() const { return alpha2; }
  [[nodiscard]] const std::optional<QString>& alpha3Code() const { return alpha3; }
  [[nodiscard]] const std::optional<QString>& dialCode() const { return dial; }
  [[nodiscard]] const QString& flagPath() const { return flag; }
  [[nodiscard]] const std::optional<Translations>& nameTranslations() const { return translations; }

  [[nodiscard]] QString toString() const;
  [[nodiscard]] bool operator==(const Country& other) const;

 private:
  Country() = default;

  std::optional<QString> nameText;
  std::optional<QString> alpha2;
  std::optional<QString> alpha3;
  std::optional<QString> dial;
  QString flag;
  std::optional<Translations> translations;
};

[[nodiscard]] size_t qHash(const Country& country, size_t seed = 0) noexcept;

}  // namespace veyrun

template <>
struct std::hash<veyrun::Country> {
  size_t operator()(const veyrun::Country& country) const noexcept { return qHash(country); }
};
