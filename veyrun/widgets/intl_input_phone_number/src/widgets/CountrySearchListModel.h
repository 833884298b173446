#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

#include "widgets/intl_input_phone_number/src/models/Country.h"

namespace veyrun {

// The searchable country list behind `CountrySearchListWidget`, and the drop-down's entries.
// Holds its own copy of the countries; one model per opening, so no search survives it.
// UI thread only.
class CountrySearchListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the input for each opening of the list")
  Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    NameRole = Qt::UserRole + 1,  // the name shown for the language
    DialCodeRole,
    PaddedDialCodeRole,  // the drop-down entry's label
    Alpha2CodeRole,
    ItemKeyRole,
    FlagSourceRole,
    RoundFlagSourceRole,
  };

  CountrySearchListModel(QList<Country> countryList, std::optional<QString> languageCode,
                         QObject* parent = nullptr);

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

  [[nodiscard]] QString searchText() const { return search; }
  void setSearchText(const QString& text);
  [[nodiscard]] int count() const { return int(filteredCountries.size()); }

  // The entry at `row` was tapped: `picked` with its code.
  Q_INVOKABLE void pick(int row);
  // The row of the first listed country with this code, or -1.
  Q_INVOKABLE int rowOf(const QString& alpha2Code) const;
  // The listed country with this code.
  [[nodiscard]] std::optional<Country> country(const QString& alpha2Code) const;
  [[nodiscard]] const QList<Country>& countries() const { return filteredCountries; }

  // The translation under exactly `languageCode` when it is there and not empty, else `name`.
  [[nodiscard]] static QString getCountryName(const Country& country,
                                              const std::optional<QString>& languageCode);
  // The countries of `countryList`, in order, that the trimmed, lower-cased query finds by
  // alpha-3 prefix, English name, shown name or dial code; all of them for an empty query.
  [[nodiscard]] static QList<Country> filterCountries(const QList<Country>& countryList,
                                                      const QString& query,
                                                      const std::optional<QString>& languageCode);

 signals:
  void searchTextChanged();
  void countChanged();
  void picked(const QString& alpha2Code);

 private:
  QList<Country> countryList;
  std::optional<QString> languageCode;
  QString search;
  QList<Country> filteredCountries;
};

}  // namespace veyrun
