/*
 * Pins the text form of a coordinate system, read by fromString and written by toConfigString.
 * Five lines hold the ellipsoid types, projection, datum model, plane fitting and height fitting,
 * and an optional sixth holds the numbers of customized ellipsoids. Several tests take a fixture
 * or an edited copy of it, parse it, check fields and write it again to compare the bytes. Test
 * names count lines from one, while the `lines` lists count from zero.
 */
#include "kavo/data/models/coord/CoordinateSystemConfig.h"

#include <cmath>

#include <QFile>

#include <gtest/gtest.h>

#include "BuildPath.h"

namespace kavo {
namespace {

// Opened without text translation, so the carriage returns of crlf.cs survive on each platform.
// Latin-1 turns each byte into one character, which keeps later comparisons exact to the byte.
QString fixture(const char* name) {
  QFile file(QString::fromUtf8(VEYRUN_KAVO_DATA_FIXTURES) + '/' + QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QString::fromLatin1(file.readAll());
}

// For texts that must parse. A failure is reported with the parser's detail, and the default
// system is returned so that the calling test can go on without dereferencing an error.
CoordinateSystemConfig read(const QString& text) {
  auto config = CoordinateSystemConfig::fromString(text);
  EXPECT_TRUE(config) << (config ? "" : config.error().detail.toStdString());
  return config ? *config : CoordinateSystemConfig::defaultConfig();
}

TEST(CoordinateSystemConfigTest, theDefaultSystemIsTheGoldenFile) {
  const QString text = CoordinateSystemConfig::defaultConfig().toConfigString();
  EXPECT_EQ(text, fixture("default.cs"));
  // A fixed size beside the fixture comparison: if writer and fixture changed length together, the
  // line above would still pass and this one would not.
  EXPECT_EQ(text.toLatin1().size(), 167);
}

TEST(CoordinateSystemConfigTest, theDefaultFileReadsBackWithParameterRecordsOfItsGroups) {
  // Both line endings must give the same values, and both write back as default.cs, so carriage
  // returns are dropped on reading and not restored.
  for (const char* name : {"default.cs", "crlf.cs"}) {
    const auto config = read(fixture(name));
    EXPECT_EQ(config.srcEllipsoid.type, EllipsoidType::cgcs2000) << name;
    EXPECT_EQ(config.targetEllipsoid.fOfReciprocal, 298.2572221) << name;
    EXPECT_EQ(config.projection.eastwardConstantM, 500000.0);
    EXPECT_TRUE(config.projection.xIsNorthward && config.projection.yIsEastward);
    EXPECT_FALSE(config.projection.hasZoneId);
    EXPECT_EQ(config.datumModel.type, DatumModelType::none);
    // The model is none, yet the record is there: which alternative the variant holds follows from
    // the group's line and not from its type. The numbers therefore survive a round trip even when
    // no model uses them.
    ASSERT_TRUE(std::holds_alternative<SevenParameter>(config.datumModel.parameter));
    ASSERT_TRUE(std::holds_alternative<FourParameter>(config.xyFitting.parameter));
    EXPECT_EQ(std::get<FourParameter>(config.xyFitting.parameter).k, 1.0);
    ASSERT_TRUE(std::holds_alternative<HeightFittingParameter>(config.heightFitting.parameter));
    // And writes the same bytes again.
    EXPECT_EQ(config.toConfigString(), fixture("default.cs"));
  }
}

TEST(CoordinateSystemConfigTest, everyFieldLandsWhereTheLineOrderPutsIt) {
  const auto config = read(fixture("customized.cs"));
  EXPECT_EQ(config.srcEllipsoid.type, EllipsoidType::customized);
  // The two ellipsoids have different numbers here, so values swapped between source and target
  // would show.
  EXPECT_EQ(config.srcEllipsoid.a, 6378000.5);
  EXPECT_EQ(config.srcEllipsoid.fOfReciprocal, 300.25);
  EXPECT_EQ(config.targetEllipsoid.a, 6378001.0);
  EXPECT_EQ(config.targetEllipsoid.fOfReciprocal, 299.0);
  const Projection& p = config.projection;
  EXPECT_EQ(p.type, ProjectionType::utm);
  EXPECT_EQ(p.centralMeridian, 117.0);
  EXPECT_EQ(p.averageLatitude, 30.5);
  EXPECT_EQ(p.northwardConstantM, -100.0);
  EXPECT_EQ(p.eastwardConstantM, 500000.0);
  EXPECT_EQ(p.projectionPlaneHeightM, 12.5);
  EXPECT_EQ(p.scale, 0.9996);
  EXPECT_TRUE(p.hasZoneId);
  EXPECT_FALSE(p.xIsNorthward);
  EXPECT_TRUE(p.yIsEastward);
  const auto& seven = std::get<SevenParameter>(config.datumModel.parameter);
  EXPECT_EQ(seven.dX, 1.5);
  EXPECT_EQ(seven.rZ, 0.3);
  EXPECT_EQ(seven.k, 1e-7);
  const auto& four = std::get<FourParameter>(config.xyFitting.parameter);
  EXPECT_EQ(four.r, 0.5);
  EXPECT_EQ(four.k, 1.00001);
  const auto& h = std::get<HeightFittingParameter>(config.heightFitting.parameter);
  EXPECT_EQ(h.a, 1.0);
  EXPECT_EQ(h.y0, 8.0);
  EXPECT_EQ(config.heightFitting.type, HeightFittingType::quadratic);
  // Writing the same bytes again covers the values not checked by name above, since a dropped or
  // altered one would change the text.
  EXPECT_EQ(config.toConfigString(), fixture("customized.cs"));
}

TEST(CoordinateSystemConfigTest, lineSixCountsOnlyForCustomizedEllipsoidsAndOnlyWhenThere) {
  // Without a sixth line the customized ellipsoids take built-in numbers, such as 6378140.0 for
  // the axis and 298.0 for the reciprocal flattening.
  const auto after5 = read(fixture("ends-after-line5.cs"));
  EXPECT_EQ(after5.srcEllipsoid.a, 6378140.0);
  EXPECT_EQ(after5.targetEllipsoid.fOfReciprocal, 298.0);
  // A sixth line that exists but is empty is another case than an absent one: it yields zeros
  // instead of the built-in numbers.
  const auto empty6 = read(fixture("empty-line6.cs"));
  EXPECT_EQ(empty6.srcEllipsoid.a, 0.0);
  EXPECT_EQ(empty6.targetEllipsoid.fOfReciprocal, 0.0);
  QString standard = fixture("customized.cs");
  // The first three characters are the two type indices and the blank between them. With "0 0"
  // both ellipsoids become beijing54 and take its constants, 6378245.0 and 298.3, although the
  // sixth line still holds other numbers.
  standard.replace(0, 3, QStringLiteral("0 0"));
  const auto beijing = read(standard);
  EXPECT_EQ(beijing.srcEllipsoid.type, EllipsoidType::beijing54);
  EXPECT_EQ(beijing.srcEllipsoid.a, 6378245.0);
  EXPECT_EQ(beijing.targetEllipsoid.fOfReciprocal, 298.3);
  // All four are read even when no ellipsoid takes them.
  standard.replace(QStringLiteral("6378001.0"), QStringLiteral("x"));
  EXPECT_FALSE(CoordinateSystemConfig::fromString(standard));
}

// An index past the end of its enumeration is no error. Each line falls back to a value of its
// own: 9 gives beijing54, 7 gives gauss3, 5 gives bursa or fourParam depending on the line, and 8
// gives quadratic.
TEST(CoordinateSystemConfigTest, indicesOutOfRangeFallBackPerLine) {
  QStringList lines = fixture("default.cs").split('\n');
  lines[0] = QStringLiteral("9 1");
  // Replaces one character, which works because the index at the start of the default line has a
  // single digit.
  lines[1].replace(0, 1, QStringLiteral("7"));
  lines[2].replace(0, 1, QStringLiteral("5"));
  lines[3].replace(0, 1, QStringLiteral("5"));
  lines[4].replace(0, 1, QStringLiteral("8"));
  // The pattern matches just the three flags at the end of the line, because the other numbers
  // there are written with a decimal point. The middle flag, xIsNorthward, becomes 2.
  lines[1].replace(QStringLiteral(" 0 1 1"), QStringLiteral(" 0 2 1"));
  const auto config = read(lines.join('\n'));
  EXPECT_EQ(config.srcEllipsoid.type, EllipsoidType::beijing54);
  EXPECT_EQ(config.projection.type, ProjectionType::gauss3);
  EXPECT_EQ(config.datumModel.type, DatumModelType::bursa);
  EXPECT_EQ(config.xyFitting.type, XyFittingType::fourParam);
  EXPECT_EQ(config.heightFitting.type, HeightFittingType::quadratic);
  EXPECT_FALSE(config.projection.xIsNorthward);  // a flag of 2 is false
}

TEST(CoordinateSystemConfigTest, badTextsFailWithTheirKindAndNothingPartial) {
  const QString good = fixture("default.cs");
  QStringList lines = good.split('\n');
  // Works on a copy of the good lines, so each case below has a single fault and the cases do not
  // add up.
  const auto with = [&](int line, const QString& text) {
    QStringList changed = lines;
    changed[line] = text;
    return changed.join('\n');
  };
  // A part that is absent gives indexOutOfRange; a part that is there but unreadable gives
  // numberFormat. Four lines lack the fifth, but a trailing line feed creates an empty fifth one
  // that is no number. The short datum line has seven fields where eight are needed, while two
  // blanks in a row produce an empty field. Flags and indices must be whole numbers, so "true" and
  // "1.0" fail too.
  const struct {
    const char* name;
    QString text;
    CsFormatCode code;
  } cases[] = {
      {"four lines", lines.mid(0, 4).join('\n'), CsFormatCode::indexOutOfRange},
      {"four lines and a line feed", lines.mid(0, 4).join('\n') + '\n', CsFormatCode::numberFormat},
      {"a missing field", with(2, QStringLiteral("0 0.0 0.0 0.0 0.0 0.0 0.0")),
       CsFormatCode::indexOutOfRange},
      {"two blanks", with(3, QStringLiteral("0 0.0  0.0 0.0 1.0")), CsFormatCode::numberFormat},
      {"a word for a flag", with(1, QStringLiteral("0 0.0 0.0 0.0 500000.0 0.0 1.0 true 1 1")),
       CsFormatCode::numberFormat},
      {"a fraction for an index", with(0, QStringLiteral("1.0 1")), CsFormatCode::numberFormat},
      {"not a number", with(4, QStringLiteral("0 0.0 0.0 x 0.0 0.0 0.0 0.0 0.0")),
       CsFormatCode::numberFormat},
  };
  for (const auto& c : cases) {
    const auto config = CoordinateSystemConfig::fromString(c.text);
    ASSERT_FALSE(config) << c.name;
    EXPECT_EQ(config.error().code, c.code) << c.name;
  }
}

TEST(CoordinateSystemConfigTest, numbersOfEveryFormReadBackToTheSameValue) {
  // The values cover small and large exponents, the sign of zero and long fractions, where a
  // writer with a fixed number of digits would lose something.
  const double values[] = {1e-7, 1.5e21, -0.0, 0.9996, 298.2572236, 123456789.125};
  for (double v : values) {
    auto config = CoordinateSystemConfig::defaultConfig();
    config = config.copyWith({.projection = config.projection.copyWith({.scale = v})});
    const auto back = read(config.toConfigString());
    EXPECT_EQ(back.projection.scale, v);
    // Needed for -0.0, which compares equal to 0.0; the check above would pass with the sign lost.
    EXPECT_EQ(std::signbit(back.projection.scale), std::signbit(v));
  }
  auto config = CoordinateSystemConfig::defaultConfig();
  config = config.copyWith(
      {.projection = config.projection.copyWith({.averageLatitude = std::nan("")})});
  // The blanks on both sides show that NaN is written as an ordinary field inside its line.
  EXPECT_TRUE(config.toConfigString().contains(QStringLiteral(" NaN ")));
  EXPECT_TRUE(std::isnan(read(config.toConfigString()).projection.averageLatitude));
}

TEST(CoordinateSystemConfigTest, aChangedEllipsoidIsCustomizedAndGroupsWriteByParameterKind) {
  // Even a copy with no field replaced gives up its standard type, while the numbers stay those of
  // wgs84.
  const Ellipsoid changed = Ellipsoid::ofType(EllipsoidType::wgs84).copyWith();
  EXPECT_EQ(changed.type, EllipsoidType::customized);
  EXPECT_EQ(changed.fOfReciprocal, 298.2572236);
  auto config = CoordinateSystemConfig::defaultConfig();
  SevenParameter seven;
  seven.dX = 2.5;
  config = config.copyWith({.datumModel = DatumModel{DatumModelType::none, seven}});
  // The type none writes index 0, yet all seven numbers follow because the record is a
  // SevenParameter. A changed dX is thus kept in the text even though no model is chosen.
  EXPECT_EQ(config.toConfigString().split('\n')[2],
            QStringLiteral("0 2.5 0.0 0.0 0.0 0.0 0.0 0.0"));
  EXPECT_EQ(Ellipsoid::ofType(EllipsoidType::cgcs2000).debugText(),
            QStringLiteral("Ellipsoid{type: EllipsoidType.cgcs2000, a: 6378137.0, "
                           "fOfReciprocal: 298.2572221}"));
}

TEST(CoordinateSystemTypeTest, namesReadInAnyLetterCase) {
  EXPECT_EQ(coordinateSystemTypeFromString(QStringLiteral("enu")), CoordinateSystemType::ENU);
  EXPECT_EQ(coordinateSystemTypeFromString(QStringLiteral("Blh")), CoordinateSystemType::BLH);
  // An unknown name gives an empty result and not some default type.
  EXPECT_FALSE(coordinateSystemTypeFromString(QStringLiteral("NEU")));
  EXPECT_EQ(pointTypeFromName(QStringLiteral("baseStation")), PointType::baseStation);
  // Unlike the coordinate system names above, point type names must match in letter case.
  EXPECT_FALSE(pointTypeFromName(QStringLiteral("Input")));
}

}  // namespace
}  // namespace kavo
