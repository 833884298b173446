/*
 * Builds the rows of the coordinate system editor's tabs and turns each operator change into an
 * event that carries a new value for one part of the state. rows() calls the page's layout(),
 * swaps in the texts the operator has typed, lets align() correct them and gives each row an
 * identity. Edits go the other way: edit() stores the text and passes it to changed(), which
 * copies the current value, sets one field and returns the event, while toggle() and choose() do
 * the same for switches and the menu. The pages never write to the state themselves. Row keys tie
 * both directions together, so a key made in layout() must match the one tested in the handlers.
 */
#include "kavo/ui/coord/system/CoordSystemPages.h"

#include <QLoggingCategory>
#include <QStringList>

#include "kavo/common/utils/Geographical.h"
#include "kavo/generated/l10n/S.h"
#include "utils/NumberText.h"

namespace kavo {
namespace {

Q_LOGGING_CATEGORY(coordPagesLog, "veyrun.kavo.coord.system.pages")

const QString dmsHint = QStringLiteral("ddd:mm:ss");
const QString rotationHint = QStringLiteral("ddd:mm:ss.s");
// Upper limits for number fields, carried in the row's max. The four here go to the ellipsoid and
// projection fields; the fields of the on/off groups are made without a limit.
constexpr double axisBound = 7000000;
constexpr double flatteningBound = 300;
constexpr double projectionBound = 1000000;
constexpr double scaleBound = 100;

// An input field's number: the empty text is 0; none for a text that is no number.
std::optional<double> fieldNumber(const QString& text) {
  if (text.isEmpty()) return 0.0;
  bool ok = false;
  const double value = text.toDouble(&ok);
  return ok ? std::optional<double>(value) : std::nullopt;
}

// Has no case of its own for an empty text, unlike fieldNumber(): dmsInputTextToDd() decides what
// converts, and its refusal is passed on as none.
std::optional<double> fieldDegrees(const QString& text) {
  auto degrees = dmsInputTextToDd(text);
  return degrees ? std::optional<double>(*degrees) : std::nullopt;
}

ParameterRow selectRow(QString key, QString label, QString value, bool enabled) {
  ParameterRow row;
  row.key = std::move(key);
  row.kind = QStringLiteral("select");
  row.label = std::move(label);
  row.text = std::move(value);
  row.enabled = enabled;
  return row;
}

// A read-only row. It leaves ownText alone, so rows() sends out the text from layout() and the row
// follows the state on each pass.
ParameterRow textRow(QString key, QString label, QString value) {
  ParameterRow row;
  row.key = std::move(key);
  row.kind = QStringLiteral("text");
  row.label = std::move(label);
  row.text = std::move(value);
  row.enabled = false;
  return row;
}

// The value given here is only the starting text: with ownText set, rows() takes it when the field
// first appears and afterwards uses the stored text. Without a max the row keeps the default of
// ParameterRow.
ParameterRow numberField(QString key, QString label, double value, std::optional<double> max) {
  ParameterRow row;
  row.key = std::move(key);
  row.kind = QStringLiteral("number");
  row.label = std::move(label);
  row.text = veyrun::numberText(value);
  if (max) row.max = *max;
  row.ownText = true;
  return row;
}

// Starts with the rounded text of dmsFieldText(), while read-only rows take the exact one from
// dmsViewText(). As with numberField(), later changes of the state do not reach a field that is
// already shown unless replaceText() is called.
ParameterRow dmsField(QString key, QString label, double degrees, QString hint) {
  ParameterRow row;
  row.key = std::move(key);
  row.kind = QStringLiteral("dms");
  row.label = std::move(label);
  row.text = dmsFieldText(degrees);
  row.hint = std::move(hint);
  row.ownText = true;
  return row;
}

ParameterRow switchRow(QString key, QString label, bool on, bool enabled) {
  ParameterRow row;
  row.key = std::move(key);
  row.kind = QStringLiteral("switch");
  row.label = std::move(label);
  row.checked = on;
  row.enabled = enabled;
  return row;
}

// The number rows of a group: input fields on the input page, text rows on the view page.
ParameterRow valueRow(bool input, QString key, QString label, double value) {
  // These values get no upper limit, hence the nullopt.
  if (input) return numberField(std::move(key), std::move(label), value, std::nullopt);
  return textRow(std::move(key), std::move(label), veyrun::numberText(value));
}

// The seconds' digits of a DMS text rounded to four decimals, in ten-thousandths.
struct RoundedDms {
  // Held apart from the degrees because an angle such as -0.5 has 0 whole degrees, and an integer
  // 0 cannot carry the sign.
  bool negative = false;
  qint64 degrees = 0;
  qint64 minutes = 0;
  // Whole seconds and fraction in one integer, so that rounding and carrying are exact: 30.5
  // seconds are 305000.
  qint64 tenThousandths = 0;
};

// Rounds on the decimal digits of the text, not on a double. "012:59:59.99996" gives 599999 from
// the first four decimals, the fifth digit 6 lifts it to 600000, that carries to minute 60 and
// then to degree 13, so dmsFieldText() shows "013:00:00". Returns none when the text does not have
// three parts with whole numbers in front.
std::optional<RoundedDms> roundDms(const QString& exact) {
  QString text = exact;
  RoundedDms out;
  // The sign comes off first; "-000" read as a number would be plain 0 and the angle would turn
  // positive.
  if (text.startsWith('-')) {
    out.negative = true;
    text = text.mid(1);
  }
  const QStringList parts = text.split(':');
  if (parts.size() != 3) return std::nullopt;
  bool okD = false, okM = false, okS = false;
  out.degrees = parts[0].toLongLong(&okD);
  out.minutes = parts[1].toLongLong(&okM);
  const QStringList seconds = parts[2].split('.');
  const qint64 whole = seconds[0].toLongLong(&okS);
  if (!okD || !okM || !okS) return std::nullopt;
  const QString fraction = seconds.size() > 1 ? seconds[1] : QString();
  // Padding on the right keeps the place value: the fraction "5" becomes "5000", not 5
  // ten-thousandths.
  const QString four = fraction.left(4).leftJustified(4, '0');
  out.tenThousandths = whole * 10000 + four.toLongLong();
  // Half rounds up, and the fifth digit alone decides. The sign was removed before, so negative
  // angles round away from zero in the same way.
  if (fraction.size() > 4 && fraction.at(4) >= '5') ++out.tenThousandths;
  // The seconds must carry before the minutes are checked, since this step can lift the minutes to
  // 60. Without it a field could start with 60 seconds.
  if (out.tenThousandths >= 600000) {
    out.tenThousandths -= 600000;
    ++out.minutes;
  }
  if (out.minutes >= 60) {
    out.minutes -= 60;
    ++out.degrees;
  }
  return out;
}

}  // namespace

QString dmsFieldText(double degrees) {
  const QString exact = dmsViewText(degrees);
  const auto rounded = roundDms(exact);
  // A text that roundDms() cannot take apart is shown unrounded rather than dropped.
  if (!rounded) return exact;
  QString seconds = QString::number(rounded->tenThousandths / 10000).rightJustified(2, '0');
  const qint64 rest = rounded->tenThousandths % 10000;
  // A fraction of zero is left out with its point, so whole seconds read "30". The test also
  // guarantees a digit other than 0, at which the chopping loop stops.
  if (rest != 0) {
    // The zeros on the left must come back before those on the right are cut: 500 ten-thousandths
    // become "0500" and then ".05"; without the padding they would read ".5".
    QString digits = QString::number(rest).rightJustified(4, '0');
    while (digits.endsWith('0')) digits.chop(1);
    seconds += '.' + digits;
  }
  return (rounded->negative ? QStringLiteral("-") : QString()) +
         QString::number(rounded->degrees).rightJustified(3, '0') + ':' +
         QString::number(rounded->minutes).rightJustified(2, '0') + ':' + seconds;
}

QString dmsViewText(double degrees) {
  // An angle that ddToDms() cannot convert is shown as zero, so callers always have a text.
  auto text = ddToDms(degrees);
  return text ? *text : QStringLiteral("000:00:00");
}

// The four standard names are the same in every language; only the custom entry is translated. The
// last case leaves the switch for the common return, which also gives a result for a value outside
// the enumerators.
QString getEllipsoidTypeName(EllipsoidType type) {
  switch (type) {
    case EllipsoidType::beijing54:
      return QStringLiteral("Beijing54");
    case EllipsoidType::cgcs2000:
      return QStringLiteral("CGCS2000");
    case EllipsoidType::wgs84:
      return QStringLiteral("WGS-84");
    case EllipsoidType::xian80:
      return QStringLiteral("XiAn80");
    case EllipsoidType::customized:
      break;
  }
  return l10n::S::current().custom();
}

// Names gauss too, although the menu does not offer it: a projection of that type still needs a
// text on both kinds of page.
QString projectionTypeText(ProjectionType type) {
  const l10n::S s = l10n::S::current();
  switch (type) {
    case ProjectionType::gauss3:
      return s.projectionModeByGauss3();
    case ProjectionType::gauss6:
      return s.projectionModeByGauss6();
    case ProjectionType::gauss:
      return s.projectionModeByGauss();
    case ProjectionType::utm:
      break;
  }
  return s.projectionModeByUtm();
}

std::vector<ProjectionType> getProjectionTypeOptions() {
  // choose() turns a menu index back into a type through this same list, so the entries and their
  // meaning change together when the order changes.
  return {ProjectionType::gauss3, ProjectionType::gauss6, ProjectionType::utm};
}

// Every type but none reads as Bursa, so a further datum model would need a case of its own here.
QString getDatumModelTypeName(DatumModelType type) {
  return type == DatumModelType::none ? l10n::S::current().none()
                                      : l10n::S::current().datumModeByBursa();
}

QString getXyFittingTypeName(XyFittingType type) {
  return type == XyFittingType::none ? l10n::S::current().none()
                                     : l10n::S::current().parametersFour();
}

// linear is shown as strip fitting and quadratic as surface fitting; the rows that go with each
// type come from heightRowsOf().
QString getHeightFittingTypeName(HeightFittingType type) {
  const l10n::S s = l10n::S::current();
  switch (type) {
    case HeightFittingType::none:
      return s.none();
    case HeightFittingType::fixed:
      return s.fixedFitting();
    case HeightFittingType::linear:
      return s.stripFitting();
    case HeightFittingType::quadratic:
      break;
  }
  return s.surfaceFitting();
}

// ---- the tab pattern ----

std::vector<ParameterRow> ParameterPage::rows(const CoordSystemState& state) {
  // On the first call generation is empty and differs from any number, so the page starts with
  // epoch 1. Clearing shown as well as texts makes each field below count as new and take its text
  // from the state. The revisions stay, as the new epoch already changes every identity.
  if (generation != state.generation) {
    generation = state.generation;
    ++epoch;
    texts.clear();
    shown.clear();
  }
  std::vector<ParameterRow> laid = layout(state);
  std::set<QString> nowShown;
  for (const ParameterRow& row : laid) {
    // Rows without a text of their own keep what layout() gave them.
    if (!row.ownText) continue;
    // A row that was hidden is made anew.
    if (!shown.contains(row.key)) texts[row.key] = row.text;
    nowShown.insert(row.key);
  }
  // Must come before align(), because ownText() answers only for keys in shown. Replacing the
  // whole set also forgets fields that are gone from this layout, so they are seeded from the
  // state when they return.
  shown = std::move(nowShown);
  align(state);
  // Texts and revisions are read only after align(), so a text it replaced goes out in this same
  // pass with its new identity.
  for (ParameterRow& row : laid) {
    if (row.ownText) row.text = texts[row.key];
    // For example "scale#1#0" becomes "scale#1#1" after a replaceText() and "scale#2#1" with the
    // next generation. Typing changes neither number, so the identity stays while the operator
    // edits.
    row.identity = QStringLiteral("%1#%2#%3").arg(row.key).arg(epoch).arg(revisions[row.key]);
  }
  return laid;
}

std::optional<CoordSystemEvent> ParameterPage::edit(const CoordSystemState& state,
                                                    const QString& key, const QString& text) {
  // Ignores a change for a field that the last rows() call did not lay out.
  if (!shown.contains(key)) return std::nullopt;
  // Stored before the conversion is tried, so a half-typed text such as "-" stays in the field
  // although no event goes out and the state keeps its last number.
  texts[key] = text;
  return changed(state, key, text);
}

// For pages without switches, such as the ellipsoid page: nothing is sent.
std::optional<CoordSystemEvent> ParameterPage::toggle(const CoordSystemState&, const QString&,
                                                      bool) {
  return std::nullopt;
}

// Only the projection page has a menu and overrides this.
std::optional<CoordSystemEvent> ParameterPage::choose(const CoordSystemState&, const QString&,
                                                      int) {
  return std::nullopt;
}

// The raised revision changes the row's identity at the next rows() call. It sends no event, and
// for a field not shown at that time the text is overwritten by the seed from layout().
void ParameterPage::replaceText(const QString& key, const QString& text) {
  texts[key] = text;
  ++revisions[key];
}

std::optional<QString> ParameterPage::ownText(const QString& key) const {
  // texts can still hold the entry of a hidden field, so presence is judged by shown.
  if (!shown.contains(key)) return std::nullopt;
  const auto it = texts.find(key);
  return it == texts.end() ? std::nullopt : std::optional<QString>(it->second);
}

// ---- ellipsoids ----

namespace {

// side is both the key of the select row and the prefix of the field keys, as in "src.a.custom";
// changed() and remake() spell out the same keys.
struct EllipsoidRows {
  QString side;
  QString label;
};

void addEllipsoid(std::vector<ParameterRow>& rows, const EllipsoidRows& names,
                  const Ellipsoid& ellipsoid, bool createMode) {
  rows.push_back(
      selectRow(names.side, names.label, getEllipsoidTypeName(ellipsoid.type), createMode));
  // The numbers of a standard ellipsoid are fixed by its type, so they can be edited only for the
  // customized one, and only on the input page.
  const bool editable = createMode && ellipsoid.type == EllipsoidType::customized;
  const std::pair<QString, double> fields[] = {{QStringLiteral("a"), ellipsoid.a},
                                               {QStringLiteral("f"), ellipsoid.fOfReciprocal}};
  for (const auto& [name, value] : fields) {
    const QString label =
        name == QStringLiteral("a") ? QStringLiteral("a(m)") : QStringLiteral("1/f");
    const double bound = name == QStringLiteral("a") ? axisBound : flatteningBound;
    if (editable) {
      // Starts empty; the hint shows what the state holds, which is what Save writes.
      ParameterRow row =
          numberField(names.side + '.' + name + QStringLiteral(".custom"), label, value, bound);
      // Cleared before rows() seeds the field from it; the value stays visible as the hint.
      row.text.clear();
      row.hint = veyrun::numberText(value);
      rows.push_back(row);
    } else {
      // The key lacks ".custom", so switching between a standard and a customized ellipsoid makes
      // a different row instead of reusing the field's text. Without ownText the numbers follow
      // the chosen ellipsoid.
      ParameterRow row = numberField(names.side + '.' + name, label, value, bound);
      row.ownText = false;
      row.enabled = false;
      rows.push_back(row);
    }
  }
}

}  // namespace

std::vector<ParameterRow> EllipsoidParameterPage::layout(const CoordSystemState& state) {
  qCDebug(coordPagesLog).noquote() << "state:" + state.srcEllipsoid.debugText();
  const l10n::S s = l10n::S::current();
  std::vector<ParameterRow> rows;
  addEllipsoid(rows, {QStringLiteral("src"), s.sourceEllipsoid()}, state.srcEllipsoid, createMode);
  addEllipsoid(rows, {QStringLiteral("target"), s.targetEllipsoid()}, state.targetEllipsoid,
               createMode);
  return rows;
}

std::optional<CoordSystemEvent> EllipsoidParameterPage::changed(const CoordSystemState& state,
                                                                const QString& key,
                                                                const QString& text) {
  // A text that is no number sends nothing, whichever field it came from.
  const auto value = fieldNumber(text);
  if (!value) return std::nullopt;
  if (key == QStringLiteral("src.a.custom"))
    return SourceEllipsoidChanged{state.srcEllipsoid.copyWith(*value)};
  // The empty first argument passes no axis, so only 1/f is given.
  if (key == QStringLiteral("src.f.custom"))
    return SourceEllipsoidChanged{state.srcEllipsoid.copyWith({}, *value)};
  if (key == QStringLiteral("target.a.custom"))
    return TargetEllipsoidChanged{state.targetEllipsoid.copyWith(*value)};
  if (key == QStringLiteral("target.f.custom"))
    return TargetEllipsoidChanged{state.targetEllipsoid.copyWith({}, *value)};
  return std::nullopt;
}

// Both fields get a new revision even if they were already empty. When they are not on the page
// this changes nothing visible, since layout() seeds them empty too.
void EllipsoidParameterPage::remake(Side side) {
  const QString prefix = side == Side::source ? QStringLiteral("src") : QStringLiteral("target");
  replaceText(prefix + QStringLiteral(".a.custom"), QString());
  replaceText(prefix + QStringLiteral(".f.custom"), QString());
}

// ---- projection ----

std::vector<ParameterRow> ProjectionParameterPage::layout(const CoordSystemState& state) {
  const l10n::S s = l10n::S::current();
  const Projection& p = state.projection;
  // Counts for the input page alone; the view page lists the plane height for each type. When the
  // type changes to one without it, the field is hidden, and it starts from the state's value once
  // it returns.
  const bool planeHeightShown =
      p.type == ProjectionType::gauss3 || p.type == ProjectionType::gauss6;
  std::vector<ParameterRow> rows;
  if (!createMode) {
    rows.push_back(textRow(QStringLiteral("type"), s.projectionMode(), projectionTypeText(p.type)));
    rows.push_back(textRow(QStringLiteral("centralMeridian"), s.projectionCentralMeridian(),
                           dmsViewText(p.centralMeridian)));
    rows.push_back(textRow(QStringLiteral("northward"), s.projectionNorthwardConstantM(),
                           veyrun::numberText(p.northwardConstantM)));
    rows.push_back(textRow(QStringLiteral("eastward"), s.projectionEastwardConstantM(),
                           veyrun::numberText(p.eastwardConstantM)));
    rows.push_back(textRow(QStringLiteral("planeHeight"), s.projectionProjectionPlaneHeightM(),
                           veyrun::numberText(p.projectionPlaneHeightM)));
    rows.push_back(textRow(QStringLiteral("averageLatitude"), s.projectionAverageLatitude(),
                           dmsViewText(p.averageLatitude)));
    rows.push_back(
        textRow(QStringLiteral("scale"), s.projectionScale(), veyrun::numberText(p.scale)));
  } else {
    ParameterRow menu;
    menu.key = QStringLiteral("type");
    menu.kind = QStringLiteral("menu");
    menu.label = s.projectionMode();
    menu.text = projectionTypeText(p.type);
    const auto options = getProjectionTypeOptions();
    for (size_t i = 0; i < options.size(); ++i) {
      menu.entries << projectionTypeText(options[i]);
      // For gauss no entry matches: entryIndex keeps its default, while the menu's text still
      // names the type.
      if (options[i] == p.type) menu.entryIndex = int(i);
    }
    rows.push_back(menu);
    ParameterRow meridian = dmsField(QStringLiteral("centralMeridian"),
                                     s.projectionCentralMeridian(), p.centralMeridian, dmsHint);
    // Of the rows built here only the central meridian sets this flag.
    meridian.locate = true;
    rows.push_back(meridian);
    rows.push_back(numberField(QStringLiteral("northward"), s.projectionNorthwardConstantM(),
                               p.northwardConstantM, projectionBound));
    rows.push_back(numberField(QStringLiteral("eastward"), s.projectionEastwardConstantM(),
                               p.eastwardConstantM, projectionBound));
    if (planeHeightShown) {
      rows.push_back(numberField(QStringLiteral("planeHeight"),
                                 s.projectionProjectionPlaneHeightM(), p.projectionPlaneHeightM,
                                 projectionBound));
    }
    rows.push_back(dmsField(QStringLiteral("averageLatitude"), s.projectionAverageLatitude(),
                            p.averageLatitude, QString()));
    rows.push_back(numberField(QStringLiteral("scale"), s.projectionScale(), p.scale, scaleBound));
  }
  // The three switches stand on both pages and are merely disabled on the view page.
  rows.push_back(
      switchRow(QStringLiteral("hasZoneId"), s.projectionPlusSymbol(), p.hasZoneId, createMode));
  rows.push_back(switchRow(QStringLiteral("xIsNorthward"), s.projectionXIsNorthward(),
                           p.xIsNorthward, createMode));
  rows.push_back(switchRow(QStringLiteral("yIsEastward"), s.projectionYIsEastward(), p.yIsEastward,
                           createMode));
  return rows;
}

// A field normally ignores the state after it is made; the scale is the exception. The comparison
// is by number, so a typed "1.0" stays as it is while the state holds 1, but if the editor sets
// the scale to 0.9996 the field is replaced.
void ProjectionParameterPage::align(const CoordSystemState& state) {
  const auto scale = ownText(QStringLiteral("scale"));
  // On the view page the scale is a text row without own text, so there is nothing to align.
  if (!scale) return;
  // The scale follows the editor's resets; a text that is no number counts as 0.
  if (fieldNumber(*scale).value_or(0.0) != state.projection.scale) {
    replaceText(QStringLiteral("scale"), veyrun::numberText(state.projection.scale));
  }
}

// Needed because align() covers the scale alone: a new meridian in the state would not show in a
// field that already exists.
void ProjectionParameterPage::showMeridian(double degrees) {
  replaceText(QStringLiteral("centralMeridian"), dmsFieldText(degrees));
}

std::optional<CoordSystemEvent> ProjectionParameterPage::changed(const CoordSystemState& state,
                                                                 const QString& key,
                                                                 const QString& text) {
  const Projection& p = state.projection;
  // Unlike the other fields, an unreadable scale is sent as 0. align() counts it as 0 too, so both
  // agree and the text stays. If no event were sent, the state would keep, say, 1, and the next
  // rows() call would overwrite what the operator is typing.
  if (key == QStringLiteral("scale"))
    return ProjectionChanged{p.copyWith({.scale = fieldNumber(text).value_or(0.0)})};
  // The two angles are typed as DMS and must be handled before fieldNumber(), which would refuse
  // their colons.
  if (key == QStringLiteral("centralMeridian") || key == QStringLiteral("averageLatitude")) {
    const auto degrees = fieldDegrees(text);
    if (!degrees) return std::nullopt;
    return ProjectionChanged{key == QStringLiteral("centralMeridian")
                                 ? p.copyWith({.centralMeridian = *degrees})
                                 : p.copyWith({.averageLatitude = *degrees})};
  }
  const auto value = fieldNumber(text);
  if (!value) return std::nullopt;
  if (key == QStringLiteral("northward"))
    return ProjectionChanged{p.copyWith({.northwardConstantM = *value})};
  if (key == QStringLiteral("eastward"))
    return ProjectionChanged{p.copyWith({.eastwardConstantM = *value})};
  if (key == QStringLiteral("planeHeight"))
    return ProjectionChanged{p.copyWith({.projectionPlaneHeightM = *value})};
  return std::nullopt;
}

std::optional<CoordSystemEvent> ProjectionParameterPage::toggle(const CoordSystemState& state,
                                                                const QString& key, bool on) {
  // The view page lays out the same switches, so a change from there is turned away here.
  if (!createMode) return std::nullopt;
  const Projection& p = state.projection;
  if (key == QStringLiteral("hasZoneId")) return ProjectionChanged{p.copyWith({.hasZoneId = on})};
  if (key == QStringLiteral("xIsNorthward"))
    return ProjectionChanged{p.copyWith({.xIsNorthward = on})};
  if (key == QStringLiteral("yIsEastward"))
    return ProjectionChanged{p.copyWith({.yIsEastward = on})};
  return std::nullopt;
}

std::optional<CoordSystemEvent> ProjectionParameterPage::choose(const CoordSystemState& state,
                                                                const QString& key, int index) {
  const auto options = getProjectionTypeOptions();
  // The index must lie inside the option list before it is used; -1 or one past the end sends
  // nothing.
  if (!createMode || key != QStringLiteral("type") || index < 0 || index >= int(options.size()))
    return std::nullopt;
  return ProjectionChanged{state.projection.copyWith({.type = options[size_t(index)]})};
}

// ---- the on/off groups ----

namespace {

// The start of each on/off group. When the group is off, its switch is the only row from here;
// when on, the model's name follows in a select row that is always disabled, so it informs but
// cannot be changed.
void addGroupHead(std::vector<ParameterRow>& rows, bool on, bool createMode,
                  const QString& typeName) {
  rows.push_back(switchRow(QStringLiteral("on"), l10n::S::current().on(), on, createMode));
  if (on) {
    rows.push_back(selectRow(QStringLiteral("model"), l10n::S::current().transformationModel(),
                             typeName, false));
  }
}

}  // namespace

std::vector<ParameterRow> ModelParameterPage::layout(const CoordSystemState& state) {
  const DatumModel& model = state.datumModel;
  std::vector<ParameterRow> rows;
  addGroupHead(rows, model.type != DatumModelType::none, createMode,
               getDatumModelTypeName(model.type));
  const auto* seven = std::get_if<SevenParameter>(&model.parameter);
  // Both the type and the kind of parameter held must fit, otherwise the group ends after its head
  // rows.
  if (model.type == DatumModelType::none || !seven) return rows;
  // The labels serve as row keys as well, and changed() compares them letter by letter. A label
  // altered only here would still be drawn, but edits to it would send nothing.
  const std::pair<const char*, double> fields[] = {
      {"DX(m)", seven->dX},  {"DY(m)", seven->dY},  {"DZ(m)", seven->dZ}, {"RX('')", seven->rX},
      {"RY('')", seven->rY}, {"RZ('')", seven->rZ}, {"K(ppm)", seven->k}};
  for (const auto& [label, value] : fields) {
    rows.push_back(
        valueRow(createMode, QString::fromLatin1(label), QString::fromLatin1(label), value));
  }
  return rows;
}

std::optional<CoordSystemEvent> ModelParameterPage::changed(const CoordSystemState& state,
                                                            const QString& key,
                                                            const QString& text) {
  const auto* seven = std::get_if<SevenParameter>(&state.datumModel.parameter);
  const auto value = fieldNumber(text);
  if (!seven || !value) return std::nullopt;
  // Starts from the full current set, so the other six parameters go out unchanged with the event.
  SevenParameter next = *seven;
  if (key == QStringLiteral("DX(m)"))
    next.dX = *value;
  else if (key == QStringLiteral("DY(m)"))
    next.dY = *value;
  else if (key == QStringLiteral("DZ(m)"))
    next.dZ = *value;
  else if (key == QStringLiteral("RX('')"))
    next.rX = *value;
  else if (key == QStringLiteral("RY('')"))
    next.rY = *value;
  else if (key == QStringLiteral("RZ('')"))
    next.rZ = *value;
  else if (key == QStringLiteral("K(ppm)"))
    next.k = *value;
  else
    return std::nullopt;
  // The nullopt passes no new type; only the parameters are given.
  return ModelParameterChanged{state.datumModel.copyWith(std::nullopt, next)};
}

std::optional<CoordSystemEvent> ModelParameterPage::toggle(const CoordSystemState&,
                                                           const QString& key, bool on) {
  if (!createMode || key != QStringLiteral("on")) return std::nullopt;
  // Switching off puts NoParameter in place of the numbers, so they are not kept for later;
  // switching on again begins with the values of switchedOn().
  return ModelParameterChanged{on ? DatumModel::switchedOn()
                                  : DatumModel{DatumModelType::none, NoParameter{}}};
}

std::vector<ParameterRow> XyFittingParameterPage::layout(const CoordSystemState& state) {
  const XyFitting& fitting = state.xyFitting;
  const l10n::S s = l10n::S::current();
  std::vector<ParameterRow> rows;
  addGroupHead(rows, fitting.type != XyFittingType::none, createMode,
               getXyFittingTypeName(fitting.type));
  const auto* four = std::get_if<FourParameter>(&fitting.parameter);
  // As on the datum page, the type and the parameter held must both fit before any number is laid
  // out.
  if (fitting.type == XyFittingType::none || !four) return rows;
  rows.push_back(valueRow(createMode, QStringLiteral("dX"), s.xyFittingXTranslationM(), four->dX));
  rows.push_back(valueRow(createMode, QStringLiteral("dY"), s.xyFittingYTranslationM(), four->dY));
  // The rotation is kept in degrees but typed and shown as DMS, so it cannot go through
  // valueRow(). The input page gets the rounded text, the view page the exact one.
  rows.push_back(createMode
                     ? dmsField(QStringLiteral("r"), s.xyFittingRotation(), four->r, rotationHint)
                     : textRow(QStringLiteral("r"), s.xyFittingRotation(), dmsViewText(four->r)));
  rows.push_back(valueRow(createMode, QStringLiteral("k"), s.xyFittingScaleK(), four->k));
  return rows;
}

std::optional<CoordSystemEvent> XyFittingParameterPage::changed(const CoordSystemState& state,
                                                                const QString& key,
                                                                const QString& text) {
  const auto* four = std::get_if<FourParameter>(&state.xyFitting.parameter);
  if (!four) return std::nullopt;
  // Only "r" is read as DMS, matching the field made in layout(); the other keys are plain
  // numbers.
  const auto value = key == QStringLiteral("r") ? fieldDegrees(text) : fieldNumber(text);
  if (!value) return std::nullopt;
  FourParameter next = *four;
  if (key == QStringLiteral("dX"))
    next.dX = *value;
  else if (key == QStringLiteral("dY"))
    next.dY = *value;
  else if (key == QStringLiteral("r"))
    next.r = *value;
  else if (key == QStringLiteral("k"))
    next.k = *value;
  else
    return std::nullopt;
  return XyFittingChanged{state.xyFitting.copyWith(std::nullopt, next)};
}

std::optional<CoordSystemEvent> XyFittingParameterPage::toggle(const CoordSystemState&,
                                                               const QString& key, bool on) {
  if (!createMode || key != QStringLiteral("on")) return std::nullopt;
  // Off drops the four parameters together with the type; on takes the starting set from
  // switchedOn().
  return XyFittingChanged{on ? XyFitting::switchedOn()
                             : XyFitting{XyFittingType::none, NoParameter{}}};
}

namespace {

// The rows of each height-fitting type, in order.
QStringList heightRowsOf(HeightFittingType type) {
  switch (type) {
    case HeightFittingType::none:
      return {};
    // A fixed fitting needs the single value A; the strip type adds B, C and the origin fields X0
    // and Y0, and the surface type also D, E and F.
    case HeightFittingType::fixed:
      return {QStringLiteral("A")};
    case HeightFittingType::linear:
      return {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("X0"),
              QStringLiteral("Y0")};
    case HeightFittingType::quadratic:
      break;
  }
  return {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),  QStringLiteral("D"),
          QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("X0"), QStringLiteral("Y0")};
}

// Maps a row label to its member, for reading in layout() and writing in changed(). The pointer
// leads into p and is valid only as long as p lives. A label added to heightRowsOf() needs a line
// here as well, because layout() uses the result without a null test.
double* heightField(HeightFittingParameter& p, const QString& label) {
  if (label == QStringLiteral("A")) return &p.a;
  if (label == QStringLiteral("B")) return &p.b;
  if (label == QStringLiteral("C")) return &p.c;
  if (label == QStringLiteral("D")) return &p.d;
  if (label == QStringLiteral("E")) return &p.e;
  if (label == QStringLiteral("F")) return &p.f;
  if (label == QStringLiteral("X0")) return &p.x0;
  if (label == QStringLiteral("Y0")) return &p.y0;
  return nullptr;
}

}  // namespace

std::vector<ParameterRow> HeightFittingPage::layout(const CoordSystemState& state) {
  const HeightFitting& fitting = state.heightFitting;
  std::vector<ParameterRow> rows;
  addGroupHead(rows, fitting.type != HeightFittingType::none, createMode,
               getHeightFittingTypeName(fitting.type));
  const auto* parameter = std::get_if<HeightFittingParameter>(&fitting.parameter);
  // The type needs no test of its own here: for none, heightRowsOf() returns an empty list and no
  // number rows are added.
  if (!parameter) return rows;
  // A copy, because heightField() takes a reference it may write through and the state is const.
  HeightFittingParameter values = *parameter;
  for (const QString& label : heightRowsOf(fitting.type)) {
    rows.push_back(valueRow(createMode, label, label, *heightField(values, label)));
  }
  return rows;
}

std::optional<CoordSystemEvent> HeightFittingPage::changed(const CoordSystemState& state,
                                                           const QString& key,
                                                           const QString& text) {
  const auto* parameter = std::get_if<HeightFittingParameter>(&state.heightFitting.parameter);
  const auto value = fieldNumber(text);
  if (!parameter || !value) return std::nullopt;
  HeightFittingParameter next = *parameter;
  double* field = heightField(next, key);
  // The key comes from outside, so here an unknown one is possible and sends nothing.
  if (!field) return std::nullopt;
  *field = *value;
  return HeightFittingChanged{state.heightFitting.copyWith(std::nullopt, next)};
}

std::optional<CoordSystemEvent> HeightFittingPage::toggle(const CoordSystemState&,
                                                          const QString& key, bool on) {
  if (!createMode || key != QStringLiteral("on")) return std::nullopt;
  // As in the other groups, switching off discards the numbers and switching on starts from
  // switchedOn().
  return HeightFittingChanged{on ? HeightFitting::switchedOn()
                                 : HeightFitting{HeightFittingType::none, NoParameter{}}};
}

}  // namespace kavo
