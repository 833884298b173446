#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "widgets/intl_input_phone_number/src/models/Country.h"

namespace veyrun {

class SlamDevice;

// The countries a scanner's access point may be set to, and those that allow one band only.
struct WifiCountryList {
  static constexpr const char* band24 = "2.4G";
  static constexpr const char* band5 = "5G";

  // The 140 alpha-2 codes the scanners accept.
  [[nodiscard]] static const QStringList& codes();
  // The picker's countries: the table's rows of `codes`, in the table's order, each once.
  [[nodiscard]] static QList<Country> countries();
  // The 33 codes that allow 2.4 GHz only.
  [[nodiscard]] static const QStringList& only24G();
  [[nodiscard]] static bool isOnly24G(const QString& code);
  [[nodiscard]] static bool isOnly5G(const QString& code);
  // The band text of the scanner's mode: none for no mode, "5G" for 1, else "2.4G".
  [[nodiscard]] static QString bandOf(std::optional<qint64> mode);
  // The mode written for a band text: 0 for "2.4G", 1 for anything else.
  [[nodiscard]] static int modeOf(const QString& band);
  // The language the picker names countries in: the locale's language code, a deprecated one
  // replaced by its current form ("iw" is "he").
  [[nodiscard]] static QString pickerLanguage(const QString& languageCode);
};

// A scanner's access-point country and band as read from either generation; empty texts
// where the scanner told nothing.
struct WifiCountryReading {
  QString country;
  QString band;
};

// Reads the Wi-Fi status of the scanner's generation; none when it gave no status.
[[nodiscard]] QCoro::Task<std::optional<WifiCountryReading>> readWifiCountry(SlamDevice& device);

}  // namespace veyrun
