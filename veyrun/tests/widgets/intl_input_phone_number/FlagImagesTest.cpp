// Every country's flag, by its flagPath, through Qt's image reader from the app's resources.

#include <gtest/gtest.h>

#include <QImageReader>

#include "widgets/intl_input_phone_number/src/providers/CountryProvider.h"
#include "widgets/intl_input_phone_number/src/widgets/CountryItemLabel.h"

namespace veyrun {
namespace {

QString flagResourcePath(const QUrl& url) {
  return QLatin1Char(':') + url.path();
}

TEST(FlagImages, EveryCountryHasAFlagAndARoundFlag) {
  const QList<Country> countries = CountryProvider::getCountriesData({});
  ASSERT_EQ(countries.size(), 246);
  for (const Country& country : countries) {
    const QString code = country.alpha2Code().value_or("?");
    ASSERT_EQ(country.flagPath(), "assets/flags/" + code.toLower() + ".png");
    QImageReader flag(flagResourcePath(CountryItemLabel::flagSource(country)));
    const QImage picture = flag.read();
    ASSERT_FALSE(picture.isNull())
        << code.toStdString() << ": " << flag.errorString().toStdString();
    // The packaged flags are 16 wide or narrower (a few national shapes) and 11 or 12 high.
    EXPECT_TRUE(picture.width() > 0 && picture.width() <= 16 && picture.height() >= 11 &&
                picture.height() <= 12)
        << code.toStdString();
    QImageReader round(flagResourcePath(CountryItemLabel::roundFlagSource(country)));
    const QImage roundPicture = round.read();
    ASSERT_FALSE(roundPicture.isNull()) << code.toStdString();
    // Cut to a circle: the corners are clear, the middle is not.
    EXPECT_EQ(qAlpha(roundPicture.pixel(0, 0)), 0) << code.toStdString();
    EXPECT_GT(qAlpha(roundPicture.pixel(roundPicture.width() / 2, roundPicture.height() / 2)), 0)
        << code.toStdString();
  }
}

TEST(FlagImages, NoFlagWithoutACountry) {
  EXPECT_TRUE(CountryItemLabel::flagSource(std::nullopt).isEmpty());
  EXPECT_TRUE(CountryItemLabel::roundFlagSource(std::nullopt).isEmpty());
}

}  // namespace
}  // namespace veyrun
