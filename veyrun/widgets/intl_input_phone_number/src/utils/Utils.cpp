/*
 * Picks the country a selector starts with, by code or else by position.
 */
#include "widgets/intl_input_phone_number/src/utils/Utils.h"

#include <algorithm>

namespace veyrun {

std::optional<Country> Utils::getInitialSelectedCountry(const QList<Country>& countries,
                                                        const QString& code) {
  // Must come before the fallback below, because first() may not be called on an empty list.
  if (countries.isEmpty()) return std::nullopt;
  const auto found = std::find_if(countries.cbegin(), countries.cend(),
                                  [&](const Country& c) { return c.alpha2Code() == code; });
  return found != countries.cend() ? *found : countries.first();
}

}  // namespace veyrun
