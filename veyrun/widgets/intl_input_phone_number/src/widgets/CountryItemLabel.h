#pragma once

#include <QString>
#include <QUrl>

#include <optional>

#include "widgets/intl_input_phone_number/src/models/Country.h"

namespace veyrun {

// What a country entry shows: its dial-code text and where its flag pictures are.
class CountryItemLabel {
 public:
  static constexpr int paddedLength = 5;

  // The dial code, or the empty text; padded with three blanks per character short of
  // `paddedLength`, so entries of a list line up in a proportional font.
  [[nodiscard]] static QString dialCodeText(const std::optional<Country>& country,
                                            bool padDialCode);

  // The flag at the country's `flagPath` in the app's resources; empty without a country.
  [[nodiscard]] static QUrl flagSource(const std::optional<Country>& country);
  // The same flag cut to a circle, for the list's entries.
  [[nodiscard]] static QUrl roundFlagSource(const std::optional<Country>& country);
};

}  // namespace veyrun
