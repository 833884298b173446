/*
 * Models a coordinate system as two ellipsoids, a projection and three correction groups, and
 * converts it to and from a line-based text. toConfigString writes six lines of blank-separated
 * fields, and fromString reads them back by position through CsLine, so the field order in the two
 * must stay the same. Reading stops at the first missing or malformed field and returns its error,
 * while an unknown enum index falls back to a fixed type. The copyWith methods return changed
 * copies and leave the original as it is.
 */
#include "kavo/data/models/coord/CoordinateSystemConfig.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <QRegularExpression>
#include <QStringList>

#include "utils/NumberText.h"

namespace kavo {
namespace {

using veyrun::failure;
using veyrun::numberText;

// The enumerator's numeric value goes into the text, and enumAt casts it back. Reordering an enum
// would therefore change the meaning of texts already written.
template <class Enum>
QString indexText(Enum value) {
  return QString::number(int(value));
}

QString flagText(bool value) {
  return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Every line ends with a newline, the last one too, so a written text of six lines splits into
// seven parts when read, the seventh empty.
QString join(const QStringList& fields) {
  return fields.join(QLatin1Char(' ')) + '\n';
}

QString withPrefix(const QString& name, const QStringList& fields) {
  return name + QStringLiteral("{") + fields.join(QStringLiteral(", ")) + QStringLiteral("}");
}

QString field(const char* name, double value) {
  return QLatin1String(name) + QStringLiteral(": ") + numberText(value);
}

// Both tables are indexed by the enum value and must keep the order of the enumerators. Their
// lengths, 5 and 4, match the counts that fromString gives to enumAt.
const char* const ellipsoidNames[] = {"beijing54", "cgcs2000", "wgs84", "xian80", "customized"};
const char* const projectionNames[] = {"gauss3", "gauss6", "gauss", "utm"};

// One line of a ".cs" text, cut at every single blank, read field by field.
class CsLine {
 public:
  // Empty parts are kept: "1  2" with two blanks gives "1", "" and "2", so the 2 moves to index 2
  // and index 1 fails as a number. An empty line has one empty field, not zero.
  explicit CsLine(const QString& line) : fields(line.split(QLatin1Char(' '))) {}

  // ok stays false both when the pattern does not match and when the value overflows 64 bits, so
  // either ends as numberFormat. "+3" reads as 3, while "3.0" is refused.
  [[nodiscard]] veyrun::Result<qint64, CsFormatCode> integer(int index) const {
    auto text = at(index);
    if (!text) return tl::unexpected(text.error());
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    const qint64 value = pattern.match(*text).hasMatch() ? text->toLongLong(&ok) : 0;
    if (!ok) return notANumber(*text);
    return value;
  }
  // The sign is captured apart from the body because std::from_chars accepts no leading plus.
  // "-1.5e2" gives "-" and "1.5e2", which reads as 150 and returns -150. "5." and ".5" are
  // accepted; a decimal comma is not.
  [[nodiscard]] veyrun::Result<double, CsFormatCode> real(int index) const {
    auto text = at(index);
    if (!text) return tl::unexpected(text.error());
    static const QRegularExpression pattern(QStringLiteral(
        "^([+-]?)(NaN|Infinity|(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?)$"));
    const auto match = pattern.match(*text);
    if (!match.hasMatch()) return notANumber(*text);
    const bool negative = match.captured(1) == QStringLiteral("-");
    const QString body = match.captured(2);
    double value = 0;
    if (body == QStringLiteral("NaN")) {
      value = std::numeric_limits<double>::quiet_NaN();
    } else if (body == QStringLiteral("Infinity")) {
      value = std::numeric_limits<double>::infinity();
    } else {
      // std::from_chars ignores the locale, so the point is the decimal mark on every system.
      const QByteArray digits = body.toLatin1();
      const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), value);
      // Out of range reads as the zero or infinity it rounds to, as a double literal does.
      if (read.ec == std::errc::result_out_of_range) {
        // from_chars leaves value untouched when out of range, so the sign of the exponent
        // decides. In "1e-400" the mark is at 1 and a minus follows, giving 0.0; "1e400" gives
        // infinity. The pattern ensures that a character follows the e.
        const qsizetype mark = digits.toLower().indexOf('e');
        const bool tiny = mark >= 0 && digits.at(mark + 1) == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
      }
    }
    return negative ? -value : value;
  }
  [[nodiscard]] int size() const { return int(fields.size()); }

 private:
  [[nodiscard]] veyrun::Result<QString, CsFormatCode> at(int index) const {
    // Callers pass indexes from 0, but the message counts from 1: a missing index 9 is reported as
    // field 10.
    if (index >= fields.size()) {
      return failure(CsFormatCode::indexOutOfRange,
                     QStringLiteral("field %1 is missing from \"%2\"")
                         .arg(index + 1)
                         .arg(fields.join(QLatin1Char(' '))));
    }
    // Trimming also removes the carriage return that a text with CRLF line ends leaves on the last
    // field.
    return fields[index].trimmed();
  }
  static tl::unexpected<veyrun::Error<CsFormatCode>> notANumber(const QString& text) {
    return failure(CsFormatCode::numberFormat, text + QStringLiteral(" is not a valid format"));
  }
  QStringList fields;
};

// An index outside 0 to count - 1 is not an error: enumAt(7, 5, EllipsoidType::beijing54) gives
// beijing54. count must equal the number of enumerators, or valid types would be replaced by the
// fallback.
template <class Enum>
Enum enumAt(qint64 index, int count, Enum fallback) {
  return index >= 0 && index < count ? Enum(index) : fallback;
}

// Evaluates expr once and either returns its error from the enclosing function or defines var. It
// expands to several statements and also declares varRead, so it needs a braced scope in which
// both names are free.
#define CS_TRY(var, expr)                                   \
  auto var##Read = (expr);                                  \
  if (!var##Read) return tl::unexpected(var##Read.error()); \
  const auto var = *var##Read

}  // namespace

// Gives the semi-major axis in metres and the reciprocal of the flattening. Customized gets the
// starting values 6378140.0 and 298.0, which callers replace through copyWith.
Ellipsoid Ellipsoid::ofType(EllipsoidType type) {
  switch (type) {
    case EllipsoidType::beijing54:
      return {type, 6378245.0, 298.3};
    case EllipsoidType::cgcs2000:
      return {type, 6378137.0, 298.2572221};
    case EllipsoidType::wgs84:
      return {type, 6378137.0, 298.2572236};
    case EllipsoidType::xian80:
      return {type, 6378140.0, 298.257};
    case EllipsoidType::customized:
      break;
  }
  return {EllipsoidType::customized, 6378140.0, 298.0};
}

Ellipsoid Ellipsoid::copyWith(std::optional<double> newA,
                              std::optional<double> newReciprocal) const {
  return {EllipsoidType::customized, newA.value_or(a), newReciprocal.value_or(fOfReciprocal)};
}

QString Ellipsoid::debugText() const {
  return withPrefix(QStringLiteral("Ellipsoid"),
                    {QStringLiteral("type: EllipsoidType.") + ellipsoidNames[int(type)],
                     field("a", a), field("fOfReciprocal", fOfReciprocal)});
}

// value_or tests for presence, not for zero, so a change to 0.0 or false is applied and only
// absent members keep their old value.
Projection Projection::copyWith(const Changes& c) const {
  Projection p = *this;
  p.type = c.type.value_or(type);
  p.averageLatitude = c.averageLatitude.value_or(averageLatitude);
  p.centralMeridian = c.centralMeridian.value_or(centralMeridian);
  p.eastwardConstantM = c.eastwardConstantM.value_or(eastwardConstantM);
  p.northwardConstantM = c.northwardConstantM.value_or(northwardConstantM);
  p.hasZoneId = c.hasZoneId.value_or(hasZoneId);
  p.projectionPlaneHeightM = c.projectionPlaneHeightM.value_or(projectionPlaneHeightM);
  p.scale = c.scale.value_or(scale);
  p.xIsNorthward = c.xIsNorthward.value_or(xIsNorthward);
  p.yIsEastward = c.yIsEastward.value_or(yIsEastward);
  return p;
}

QString Projection::debugText() const {
  const auto flag = [](const char* name, bool value) {
    return QLatin1String(name) + (value ? QStringLiteral(": true") : QStringLiteral(": false"));
  };
  return withPrefix(
      QStringLiteral("Projection"),
      {QStringLiteral("type: ProjectionType.") + projectionNames[int(type)],
       field("averageLatitude", averageLatitude), field("centralMeridian", centralMeridian),
       field("eastwardConstantM", eastwardConstantM),
       field("northwardConstantM", northwardConstantM), flag("hasZoneId", hasZoneId),
       field("projectionPlaneHeightM", projectionPlaneHeightM), field("scale", scale),
       flag("xIsNorthward", xIsNorthward), flag("yIsEastward", yIsEastward)});
}

QString SevenParameter::debugText() const {
  return withPrefix(QStringLiteral("SevenParameter"),
                    {field("dX", dX), field("dY", dY), field("dZ", dZ), field("rX", rX),
                     field("rY", rY), field("rZ", rZ), field("k", k)});
}

// Type and parameter change independently. Setting the type to none alone keeps a SevenParameter
// record in place; passing NoParameter{} as the parameter removes it.
DatumModel DatumModel::copyWith(
    std::optional<DatumModelType> newType,
    std::optional<std::variant<NoParameter, SevenParameter>> newParameter) const {
  return {newType.value_or(type), newParameter.value_or(parameter)};
}

QString DatumModel::debugText() const {
  // The record held decides what is printed as parameter, so type none can appear beside a full
  // SevenParameter.
  const auto* seven = std::get_if<SevenParameter>(&parameter);
  return withPrefix(
      QStringLiteral("DatumModel"),
      {QStringLiteral("type: DatumModelType.") +
           (type == DatumModelType::none ? QStringLiteral("none") : QStringLiteral("bursa")),
       QStringLiteral("parameter: ") + (seven ? seven->debugText() : QStringLiteral("None"))});
}

// As in DatumModel::copyWith, an absent newParameter keeps the old record, even if the type
// changes.
XyFitting XyFitting::copyWith(
    std::optional<XyFittingType> newType,
    std::optional<std::variant<NoParameter, FourParameter>> newParameter) const {
  return {newType.value_or(type), newParameter.value_or(parameter)};
}

HeightFitting HeightFitting::copyWith(
    std::optional<HeightFittingType> newType,
    std::optional<std::variant<NoParameter, HeightFittingParameter>> newParameter) const {
  return {newType.value_or(type), newParameter.value_or(parameter)};
}

// Source and target are the same ellipsoid; the other groups take the defaults of their members.
CoordinateSystemConfig CoordinateSystemConfig::defaultConfig() {
  return {Ellipsoid::ofType(EllipsoidType::cgcs2000),
          Ellipsoid::ofType(EllipsoidType::cgcs2000),
          Projection{},
          DatumModel{},
          XyFitting{},
          HeightFitting{}};
}

// Replaces whole groups. To change one field, such as the projection's scale, first make a new
// group with that group's own copyWith.
CoordinateSystemConfig CoordinateSystemConfig::copyWith(const Changes& c) const {
  return {c.srcEllipsoid.value_or(srcEllipsoid), c.targetEllipsoid.value_or(targetEllipsoid),
          c.projection.value_or(projection),     c.datumModel.value_or(datumModel),
          c.xyFitting.value_or(xyFitting),       c.heightFitting.value_or(heightFitting)};
}

// The first line holds the two ellipsoid indexes: cgcs2000 is entry 1 of ellipsoidNames, so the
// default configuration starts with "1 1".
QString CoordinateSystemConfig::toConfigString() const {
  QString text = join({indexText(srcEllipsoid.type), indexText(targetEllipsoid.type)});
  const Projection& p = projection;
  // The file puts the central meridian before the mean latitude, and north before east.
  text += join({indexText(p.type), numberText(p.centralMeridian), numberText(p.averageLatitude),
                numberText(p.northwardConstantM), numberText(p.eastwardConstantM),
                numberText(p.projectionPlaneHeightM), numberText(p.scale), flagText(p.hasZoneId),
                flagText(p.xIsNorthward), flagText(p.yIsEastward)});
  // What a group writes follows the kind of its parameter record, not its type.
  const SevenParameter seven = std::holds_alternative<SevenParameter>(datumModel.parameter)
                                   ? std::get<SevenParameter>(datumModel.parameter)
                                   : SevenParameter{};
  // A group without a record writes the default values, so the line always has its eight fields
  // and fromString finds indexes 0 to 7.
  text += join({indexText(datumModel.type), numberText(seven.dX), numberText(seven.dY),
                numberText(seven.dZ), numberText(seven.rX), numberText(seven.rY),
                numberText(seven.rZ), numberText(seven.k)});
  const FourParameter four = std::holds_alternative<FourParameter>(xyFitting.parameter)
                                 ? std::get<FourParameter>(xyFitting.parameter)
                                 : FourParameter{};
  text += join({indexText(xyFitting.type), numberText(four.dX), numberText(four.dY),
                numberText(four.r), numberText(four.k)});
  const HeightFittingParameter h =
      std::holds_alternative<HeightFittingParameter>(heightFitting.parameter)
          ? std::get<HeightFittingParameter>(heightFitting.parameter)
          : HeightFittingParameter{};
  text +=
      join({indexText(heightFitting.type), numberText(h.a), numberText(h.b), numberText(h.c),
            numberText(h.d), numberText(h.e), numberText(h.f), numberText(h.x0), numberText(h.y0)});
  // The numbers are written for named ellipsoids too, although reading uses them only for
  // customized ones.
  text += join({numberText(srcEllipsoid.a), numberText(srcEllipsoid.fOfReciprocal),
                numberText(targetEllipsoid.a), numberText(targetEllipsoid.fOfReciprocal)});
  return text;
}

veyrun::Result<CoordinateSystemConfig, CsFormatCode> CoordinateSystemConfig::fromString(
    const QString& text) {
  const QStringList lines = text.split(QLatin1Char('\n'));
  // The first five lines are required; the sixth is optional and handled at the end.
  if (lines.size() < 5) {
    return failure(
        CsFormatCode::indexOutOfRange,
        QStringLiteral("a coordinate-system text has %1 lines, not 6").arg(lines.size()));
  }
  const CsLine line1(lines[0]);
  CS_TRY(srcIndex, line1.integer(0));
  CS_TRY(targetIndex, line1.integer(1));
  Ellipsoid src = Ellipsoid::ofType(enumAt(srcIndex, 5, EllipsoidType::beijing54));
  Ellipsoid target = Ellipsoid::ofType(enumAt(targetIndex, 5, EllipsoidType::beijing54));

  const CsLine line2(lines[1]);
  CS_TRY(projectionIndex, line2.integer(0));
  Projection projection;
  projection.type = enumAt(projectionIndex, 4, ProjectionType::gauss3);
  // These reads follow the file order, not the member order: index 3 is the northward constant and
  // index 4 the eastward one.
  CS_TRY(centralMeridian, line2.real(1));
  CS_TRY(averageLatitude, line2.real(2));
  CS_TRY(northward, line2.real(3));
  CS_TRY(eastward, line2.real(4));
  CS_TRY(planeHeight, line2.real(5));
  CS_TRY(scale, line2.real(6));
  CS_TRY(zone, line2.integer(7));
  CS_TRY(north, line2.integer(8));
  CS_TRY(east, line2.integer(9));
  projection.centralMeridian = centralMeridian;
  projection.averageLatitude = averageLatitude;
  projection.northwardConstantM = northward;
  projection.eastwardConstantM = eastward;
  projection.projectionPlaneHeightM = planeHeight;
  projection.scale = scale;
  // Only 1 sets a flag. Other integers, such as 0, 2 or -1, read as false, while text that is no
  // integer has already failed above.
  projection.hasZoneId = zone == 1;
  projection.xIsNorthward = north == 1;
  projection.yIsEastward = east == 1;

  const CsLine line3(lines[2]);
  CS_TRY(datumIndex, line3.integer(0));
  SevenParameter seven;
  // The pointers stand in file order: entry i receives field i + 1, because field 0 is the type.
  // Reordering them would change the format.
  double* sevenFields[] = {&seven.dX, &seven.dY, &seven.dZ, &seven.rX,
                           &seven.rY, &seven.rZ, &seven.k};
  for (int i = 0; i < 7; ++i) {
    CS_TRY(value, line3.real(i + 1));
    *sevenFields[i] = value;
  }
  // A group read from a file carries its parameter record whatever its type.
  const DatumModel datum{enumAt(datumIndex, 2, DatumModelType::bursa), seven};

  const CsLine line4(lines[3]);
  CS_TRY(xyIndex, line4.integer(0));
  FourParameter four;
  // r comes before k here, as toConfigString writes them.
  double* fourFields[] = {&four.dX, &four.dY, &four.r, &four.k};
  for (int i = 0; i < 4; ++i) {
    CS_TRY(value, line4.real(i + 1));
    *fourFields[i] = value;
  }
  const XyFitting xy{enumAt(xyIndex, 2, XyFittingType::fourParam), four};

  const CsLine line5(lines[4]);
  CS_TRY(heightIndex, line5.integer(0));
  HeightFittingParameter h;
  // Eight values follow the type, so a line with fewer than nine fields fails, whatever the type.
  double* heightFields[] = {&h.a, &h.b, &h.c, &h.d, &h.e, &h.f, &h.x0, &h.y0};
  for (int i = 0; i < 8; ++i) {
    CS_TRY(value, line5.real(i + 1));
    *heightFields[i] = value;
  }
  const HeightFitting height{enumAt(heightIndex, 4, HeightFittingType::quadratic), h};

  // Line 6 counts only for customized ellipsoids; a text that ends right after line 5 has
  // none, and a short or empty sixth line zeroes them.
  if (lines.size() > 5) {
    const CsLine line6(lines[5]);
    // With a customized source and a named target, a short line sets the source to 0.0 and 0.0 and
    // leaves the target alone.
    if (line6.size() < 4) {
      for (Ellipsoid* e : {&src, &target}) {
        if (e->type == EllipsoidType::customized) *e = e->copyWith(0.0, 0.0);
      }
    } else {
      // All four numbers are read before any is used, so a malformed one fails the whole text even
      // when both ellipsoids are named.
      CS_TRY(srcA, line6.real(0));
      CS_TRY(srcF, line6.real(1));
      CS_TRY(targetA, line6.real(2));
      CS_TRY(targetF, line6.real(3));
      if (src.type == EllipsoidType::customized) src = src.copyWith(srcA, srcF);
      if (target.type == EllipsoidType::customized) target = target.copyWith(targetA, targetF);
    }
  }
  return CoordinateSystemConfig{src, target, projection, datum, xy, height};
}

// ENU leaves the switch and shares the final return, which also serves a value outside the enum.
// Without a default label, compilers can warn about an enumerator that is not handled.
QString nameOf(CoordinateSystemType type) {
  switch (type) {
    case CoordinateSystemType::BLH:
      return QStringLiteral("BLH");
    case CoordinateSystemType::ECEF:
      return QStringLiteral("ECEF");
    case CoordinateSystemType::ENU:
      break;
  }
  return QStringLiteral("ENU");
}

// The input is upper-cased before comparing, so "ecef" matches ECEF. Blanks are not trimmed, so "
// BLH" gives nullopt.
std::optional<CoordinateSystemType> coordinateSystemTypeFromString(const QString& text) {
  const QString upper = text.toUpper();
  for (auto type :
       {CoordinateSystemType::BLH, CoordinateSystemType::ECEF, CoordinateSystemType::ENU}) {
    if (nameOf(type) == upper) return type;
  }
  return std::nullopt;
}

QString nameOf(PointType type) {
  switch (type) {
    case PointType::measuring:
      return QStringLiteral("measuring");
    case PointType::control:
      return QStringLiteral("control");
    case PointType::input:
      return QStringLiteral("input");
    case PointType::baseStation:
      break;
  }
  return QStringLiteral("baseStation");
}

// Compares exactly, so "control" is found and "Control" is not. A new PointType must be added to
// this list as well as to nameOf, or its name could not be read back.
std::optional<PointType> pointTypeFromName(const QString& name) {
  for (auto type :
       {PointType::measuring, PointType::control, PointType::input, PointType::baseStation}) {
    if (nameOf(type) == name) return type;
  }
  return std::nullopt;
}

}  // namespace kavo
