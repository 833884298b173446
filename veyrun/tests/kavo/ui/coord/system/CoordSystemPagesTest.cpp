/*
 * Tests the CoordSystemEditor as its page uses it: text, choices, switches and taps go in, and the
 * rows of the five tabs, the dialog, the routes and the controller's state are read back. The
 * fixture supplies a CoordSystemWorld, a modal layer and a navigator, and stands in for the
 * project selection by keeping the editor's callback until a test calls it. Many tests check a row
 * and the state together, since a row keeps the text as typed while the state holds the number
 * read from it. The last ones cover view mode and the way from locating to a saved project.
 */
#include "kavo/ui/coord/system/CoordSystemPages.h"

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "kavo/ui/common/ModalLayer.h"
#include "kavo/ui/coord/system/CoordSystemEditor.h"
#include "kavo/ui/coord/system/CoordSystemWorld.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "support/TestTimeout.h"

namespace kavo::test {
namespace {

using Tab = CoordSystemEditor::Tab;
using veyrun::test::waitUntil;

// Holds one editor at a time together with what it works on. Those objects are declared before the
// editor and so outlive it.
class CoordSystemPagesTest : public ::testing::Test {
 protected:
  // The routes must be registered before they are pushed. "/" is the root that has to remain after
  // a save; "/create" is pushed only by the test that needs a route above it.
  void SetUp() override {
    veyrun::Routes::registerPage(QStringLiteral("/"), {QUrl(QStringLiteral("qrc:/blank.qml")), {}});
    veyrun::Routes::registerPage(QStringLiteral("/create"),
                                 {QUrl(QStringLiteral("qrc:/blank.qml")), {}});
    navigator.pushNamed(QStringLiteral("/"));
  }
  // The registrations are static and would otherwise carry over into the next test.
  void TearDown() override { veyrun::Routes::clearRegistrations(); }

  // The old editor is destroyed before the new one is built, so that two never share the modal
  // layer and the navigator. The world stays, so a project stored earlier can be opened by its id.
  void open(bool createMode = true, const QString& id = {}) {
    editor.reset();
    editor = std::make_unique<CoordSystemEditor>(
        CoordSystemEditorDeps{.bloc = world.deps(),
                              .modal = modal,
                              .navigator = navigator,
                              .selectProject = [this](auto done) { selected = std::move(done); }},
        id, createMode);
  }
  const CoordSystemState& state() const { return editor->controller().state(); }
  const std::vector<ParameterRow>& rows(Tab tab) const { return editor->rowsOf(tab).rows(); }
  // A missing row is reported as a failure and an empty row is returned, so the test goes on and
  // its later checks on that row still have something to read.
  ParameterRow row(Tab tab, const QString& key) const {
    for (const ParameterRow& r : rows(tab)) {
      if (r.key == key) return r;
    }
    ADD_FAILURE() << "no row " << key.toStdString();
    return {};
  }
  // The project selection confirms a project; the editor takes it on the next turn.
  void applyChosen(const RtkProject& project) {
    ASSERT_TRUE(selected);
    selected(project);
    QCoreApplication::processEvents();
  }
  bool has(Tab tab, const QString& key) const { return editor->rowsOf(tab).indexOf(key) >= 0; }
  // The field is chosen by a pointer to member, so one helper reads the labels, texts, keys or
  // kinds of a tab in row order.
  QStringList column(Tab tab, QString ParameterRow::*field) const {
    QStringList out;
    for (const ParameterRow& r : rows(tab)) out << r.*field;
    return out;
  }
  // The selection dialog of the source or target row.
  EllipsoidTypeSelect& openDialog(const QString& side) {
    editor->tap(Tab::ellipsoid, side);
    EXPECT_TRUE(modal.active());
    return *qobject_cast<EllipsoidTypeSelect*>(editor->ellipsoidSelect());
  }
  // Only for use while a message dialog is open: the pointer from the layer's properties is
  // dereferenced without a check.
  MessageDialog& dialog() {
    return *qvariant_cast<MessageDialog*>(modal.properties().value(QStringLiteral("dialog")));
  }

  CoordSystemWorld world;
  ModalLayer modal;
  veyrun::Navigator navigator;
  // Set when the editor asks for a project. Calling it plays the part of the user who confirms
  // one.
  std::function<void(const RtkProject&)> selected;
  std::unique_ptr<CoordSystemEditor> editor;
};

TEST_F(CoordSystemPagesTest, aFreshProjectShowsTheDefaultSystemOnTheFiveTabs) {
  open();
  EXPECT_EQ(editor->title(), QStringLiteral("Coordinate system"));
  EXPECT_EQ(editor->tabTitles(), (QStringList{"Ellipsoid Parameters", "Projection", "7-parameters",
                                              "4-parameters", "Elevation Fit"}));
  EXPECT_EQ(editor->applyText(), QStringLiteral("Apply"));
  EXPECT_EQ(editor->saveText(), QStringLiteral("Save"));
  EXPECT_EQ(column(Tab::ellipsoid, &ParameterRow::label),
            (QStringList{"Source ellipsoid", "a(m)", "1/f", "target ellipsoid", "a(m)", "1/f"}));
  EXPECT_EQ(column(Tab::ellipsoid, &ParameterRow::text),
            (QStringList{"CGCS2000", "6378137.0", "298.2572221", "CGCS2000", "6378137.0",
                         "298.2572221"}));
  EXPECT_TRUE(row(Tab::ellipsoid, "src").enabled);
  // With a standard ellipsoid the constants are shown but cannot be edited. A custom one gets rows
  // under other keys, ending in .custom.
  EXPECT_FALSE(row(Tab::ellipsoid, "src.a").enabled);
  EXPECT_FALSE(row(Tab::ellipsoid, "target.f").enabled);

  EXPECT_EQ(column(Tab::projection, &ParameterRow::label),
            (QStringList{"Projection method", "Central Meridian", "North plus constant (m)",
                         "Eastward additive constant (m)", "Projection plane elevation (m)",
                         "Mean latitude", "Scale", "Add tape sign", "X northward", "Y eastward"}));
  // The last three of the ten rows are switches, which are checked by their checked flag further
  // down, so only the first seven texts are compared.
  EXPECT_EQ(column(Tab::projection, &ParameterRow::text).mid(0, 7),
            (QStringList{"3-degree Gauss-Kruger", "000:00:00", "0.0", "500000.0", "0.0",
                         "000:00:00", "1.0"}));
  EXPECT_EQ(row(Tab::projection, "centralMeridian").hint, QStringLiteral("ddd:mm:ss"));
  EXPECT_TRUE(row(Tab::projection, "centralMeridian").locate);
  EXPECT_EQ(row(Tab::projection, "type").entries,
            (QStringList{"3-degree Gauss-Kruger", "6-degree Gauss-Kruger", "UTM"}));
  EXPECT_FALSE(row(Tab::projection, "hasZoneId").checked);
  EXPECT_TRUE(row(Tab::projection, "xIsNorthward").checked);
  EXPECT_TRUE(row(Tab::projection, "yIsEastward").checked);
  // A group that is off has nothing but its switch, and the switch must be enabled or the group
  // could not be turned on.
  for (const Tab tab : {Tab::datumModel, Tab::xyFitting, Tab::heightFitting}) {
    ASSERT_EQ(rows(tab).size(), 1u);
    EXPECT_EQ(rows(tab).front().kind, QStringLiteral("switch"));
    EXPECT_FALSE(rows(tab).front().checked);
    EXPECT_TRUE(rows(tab).front().enabled);
  }
}

TEST_F(CoordSystemPagesTest, theTypeMenuResetsTheScaleTextAndTheHeightRow) {
  open();
  // The typed 12 must be gone once the type has been to UTM and back. Going to UTM sets the height
  // in the state to 0, and the row returns with 0.0.
  editor->edit(Tab::projection, "planeHeight", "12");
  // The index counts the entries of the menu: 0 is 3-degree, 1 is 6-degree and 2 is UTM.
  editor->choose(Tab::projection, "type", 2);
  EXPECT_EQ(state().projection.type, ProjectionType::utm);
  EXPECT_EQ(row(Tab::projection, "scale").text, QStringLiteral("0.9996"));
  EXPECT_FALSE(has(Tab::projection, "planeHeight"));
  EXPECT_EQ(row(Tab::projection, "type").text, QStringLiteral("UTM"));
  editor->choose(Tab::projection, "type", 0);
  EXPECT_EQ(row(Tab::projection, "scale").text, QStringLiteral("1.0"));
  ASSERT_TRUE(has(Tab::projection, "planeHeight"));
  EXPECT_EQ(row(Tab::projection, "planeHeight").text, QStringLiteral("0.0"));
  // The type already in force leaves a typed scale alone.
  editor->edit(Tab::projection, "scale", "1.25");
  editor->choose(Tab::projection, "type", 0);
  EXPECT_EQ(row(Tab::projection, "scale").text, QStringLiteral("1.25"));
  EXPECT_EQ(state().projection.scale, 1.25);
}

// The cases run in order on one editor, and some depend on the value left by the one before. A
// lone minus leaves the northing at 1000000 but makes the scale 0; an emptied field reads as 0 in
// both.
TEST_F(CoordSystemPagesTest, numberFieldsSendWhatTheirTextReads) {
  open();
  struct Case {
    const char* name;
    Tab tab;
    QString key;
    QString text;
    std::function<double(const CoordSystemState&)> value;
    double expected;
  };
  const auto northing = [](const CoordSystemState& s) { return s.projection.northwardConstantM; };
  const auto scale = [](const CoordSystemState& s) { return s.projection.scale; };
  const Case cases[] = {
      {"northing typed", Tab::projection, "northward", "1000000", northing, 1000000},
      {"northing lone minus sends nothing", Tab::projection, "northward", "-", northing, 1000000},
      {"northing emptied", Tab::projection, "northward", "", northing, 0},
      {"northing negative", Tab::projection, "northward", "-12.5", northing, -12.5},
      {"scale typed", Tab::projection, "scale", "15", scale, 15},
      {"scale lone minus is 0", Tab::projection, "scale", "-", scale, 0},
      {"scale typed again", Tab::projection, "scale", "2", scale, 2},
      {"scale emptied is 0", Tab::projection, "scale", "", scale, 0},
  };
  for (const Case& c : cases) {
    editor->edit(c.tab, c.key, c.text);
    EXPECT_EQ(c.value(state()), c.expected) << c.name;
    // The row keeps exactly what was typed, even when nothing was sent. Rewriting it from the
    // state would take away the minus before the digits could follow.
    EXPECT_EQ(row(c.tab, c.key).text, c.text) << c.name;
  }
}

TEST_F(CoordSystemPagesTest, fieldsKeepTheirTextUntilAWholeSystemReplacesTheState) {
  const RtkProject other = world.projectWithFixture(QStringLiteral("rotation.cs"));
  open();
  // The trailing zero is the point: formatting the number again would give 500000.5. The edit of
  // the northing after it changes the state, and the easting's text must survive that too.
  editor->edit(Tab::projection, "eastward", "500000.50");
  editor->edit(Tab::projection, "northward", "7");
  EXPECT_EQ(row(Tab::projection, "eastward").text, QStringLiteral("500000.50"));
  // The identity marks one life of the field. It must change when a whole system is applied, so
  // that the field drops the typed text and starts from the new value.
  const QString identity = row(Tab::projection, "eastward").identity;
  ASSERT_TRUE(editor->applyText() == "Apply");
  editor->apply();
  ASSERT_TRUE(selected);
  applyChosen(other);
  // What the tabs show is what Save writes.
  EXPECT_EQ(state().projection.centralMeridian, 114.0);
  EXPECT_EQ(row(Tab::projection, "centralMeridian").text, QStringLiteral("114:00:00"));
  EXPECT_EQ(row(Tab::projection, "eastward").text, QStringLiteral("500000.0"));
  EXPECT_EQ(row(Tab::projection, "northward").text, QStringLiteral("0.0"));
  EXPECT_NE(row(Tab::projection, "eastward").identity, identity);
  // The first text is empty because that row is the switch. The rotation is shown rounded as 30
  // seconds, as a field's starting text is.
  EXPECT_EQ(column(Tab::xyFitting, &ParameterRow::text),
            (QStringList{"", "4-parameters", "12.5", "-7.25", "000:00:30", "1.00002"}));
}

TEST_F(CoordSystemPagesTest, dmsFieldsStartRoundedWhileViewsAndTheStateStayExact) {
  // 1/120 degree is 30 seconds, but taking the double apart gives slightly less. The field text
  // rounds that away, and the view text keeps it.
  EXPECT_EQ(dmsFieldText(1.0 / 120), QStringLiteral("000:00:30"));
  EXPECT_EQ(dmsViewText(1.0 / 120), QStringLiteral("000:00:29.9999999999999988"));
  // 0.123456 * 60 = 7.40736 minutes and 0.40736 * 60 = 24.4416 seconds, so four decimals of a
  // second must survive the rounding.
  EXPECT_EQ(dmsFieldText(114.123456), QStringLiteral("114:07:24.4416"));
  EXPECT_EQ(dmsFieldText(-75.0), QStringLiteral("-075:00:00"));
  // The exact seconds are 59.9999964. They round to 60, which has to carry through the minutes
  // into the degrees instead of showing as 010:59:60.
  EXPECT_EQ(dmsFieldText(10.999999999), QStringLiteral("011:00:00"));
  // 0.5000013888 * 3600 = 1800.00499968 seconds, which is 30 minutes and 0.005 seconds after
  // rounding, with the trailing zeros left off.
  EXPECT_EQ(dmsFieldText(0.5000013888), QStringLiteral("000:30:00.005"));

  open();
  editor->toggle(Tab::xyFitting, "on", true);
  EXPECT_EQ(column(Tab::xyFitting, &ParameterRow::text),
            (QStringList{"", "4-parameters", "0.0", "0.0", "000:00:00", "1.0"}));
  EXPECT_EQ(row(Tab::xyFitting, "r").hint, QStringLiteral("ddd:mm:ss.s"));
  editor->edit(Tab::xyFitting, "r", "000:00:30");
  // Compared exactly: the text read back gives the same double as 1.0 / 120.
  EXPECT_EQ(std::get<FourParameter>(state().xyFitting.parameter).r, 1.0 / 120);
  editor->edit(Tab::xyFitting, "r", "not dms");
  // Text that is not an angle sends nothing, so the last good value stays.
  EXPECT_EQ(std::get<FourParameter>(state().xyFitting.parameter).r, 1.0 / 120);
}

TEST_F(CoordSystemPagesTest, theEllipsoidDialogSendsTheStandardEllipsoidOfItsChoice) {
  open();
  EllipsoidTypeSelect& list = openDialog("src");
  EXPECT_EQ(list.labels(), (QStringList{"Beijing54", "CGCS2000", "WGS-84", "XiAn80", "Custom"}));
  // The list opens on the type in force: index 1 is CGCS2000.
  EXPECT_EQ(list.selectedIndex(), 1);
  EXPECT_EQ(dialog().title(), QStringLiteral("Source ellipsoid"));
  // A tap then cancel: nothing is sent.
  list.select(2);
  dialog().cancel();
  EXPECT_FALSE(modal.active());
  EXPECT_EQ(state().srcEllipsoid, Ellipsoid::ofType(EllipsoidType::cgcs2000));
  // A tap outside closes it too.
  openDialog("src").select(0);
  modal.tapBarrier();
  EXPECT_FALSE(modal.active());
  EXPECT_EQ(state().srcEllipsoid.type, EllipsoidType::cgcs2000);

  openDialog("src").select(4);
  dialog().confirm();
  EXPECT_FALSE(modal.active());
  EXPECT_EQ(state().srcEllipsoid, Ellipsoid::ofType(EllipsoidType::customized));
  EXPECT_EQ(row(Tab::ellipsoid, "src").text, QStringLiteral("Custom"));
  const ParameterRow a = row(Tab::ellipsoid, "src.a.custom");
  EXPECT_TRUE(a.enabled);
  // The custom fields start empty although the state already holds numbers. The standard value
  // appears only as the hint.
  EXPECT_EQ(a.text, QString());
  EXPECT_EQ(a.hint, QStringLiteral("6378140.0"));
  EXPECT_EQ(a.max, QVariant(7000000.0));
  EXPECT_EQ(row(Tab::ellipsoid, "src.f.custom").hint, QStringLiteral("298.0"));
  EXPECT_EQ(row(Tab::ellipsoid, "src.f.custom").max, QVariant(300.0));
  editor->edit(Tab::ellipsoid, "src.a.custom", "6378000.5");
  EXPECT_EQ(state().srcEllipsoid.a, 6378000.5);
  // Editing the major axis leaves 1/f at the 298.0 that came with the custom type.
  EXPECT_EQ(state().srcEllipsoid.fOfReciprocal, 298.0);
  EXPECT_EQ(row(Tab::ellipsoid, "src.a.custom").text, QStringLiteral("6378000.5"));
  editor->edit(Tab::ellipsoid, "src.a.custom", "");
  // An emptied axis becomes 0 and does not fall back to the hint. Save refuses such a system with
  // a toast.
  EXPECT_EQ(state().srcEllipsoid.a, 0.0);
  EXPECT_EQ(state().targetEllipsoid, Ellipsoid::ofType(EllipsoidType::cgcs2000));

  // Confirming without a tap sends the standard one of the current type: a custom one is reset
  // and its fields start empty again.
  openDialog("src");
  dialog().confirm();
  EXPECT_EQ(state().srcEllipsoid, Ellipsoid::ofType(EllipsoidType::customized));
  EXPECT_EQ(row(Tab::ellipsoid, "src.a.custom").text, QString());
  // A standard type disables the fields with its constants.
  openDialog("src").select(2);
  // The source has a standard type again, so its rows are back under the keys without .custom.
  dialog().confirm();
  EXPECT_EQ(row(Tab::ellipsoid, "src.a").text, QStringLiteral("6378137.0"));
  EXPECT_FALSE(row(Tab::ellipsoid, "src.a").enabled);
}

TEST_F(CoordSystemPagesTest, groupsSwitchedOnShowTheirRowsAndStartAgainFromZero) {
  open();
  editor->toggle(Tab::datumModel, "on", true);
  EXPECT_EQ(column(Tab::datumModel, &ParameterRow::label),
            (QStringList{"On", "Transformation Model", "DX(m)", "DY(m)", "DZ(m)", "RX('')",
                         "RY('')", "RZ('')", "K(ppm)"}));
  EXPECT_EQ(
      column(Tab::datumModel, &ParameterRow::text).mid(1),
      (QStringList{"Bursa-Wolf parameters", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0"}));
  // The model is only shown, not chosen: switching the group on takes the Bursa-Wolf model.
  EXPECT_FALSE(row(Tab::datumModel, "model").enabled);
  editor->edit(Tab::datumModel, "RX('')", "12.5");
  editor->edit(Tab::datumModel, "DX(m)", "-");
  // RX is the fourth member, after the three shifts. The lone minus typed for DX leaves it at 0.
  EXPECT_EQ(std::get<SevenParameter>(state().datumModel.parameter),
            (SevenParameter{0, 0, 0, 12.5, 0, 0, 0}));
  editor->toggle(Tab::datumModel, "on", false);
  EXPECT_EQ(rows(Tab::datumModel).size(), 1u);
  EXPECT_EQ(state().datumModel.type, DatumModelType::none);
  editor->toggle(Tab::datumModel, "on", true);
  // The 12.5 typed before is not remembered. Switching off drops the parameters, and switching on
  // builds new ones from zeros.
  EXPECT_EQ(row(Tab::datumModel, "RX('')").text, QStringLiteral("0.0"));
  EXPECT_EQ(std::get<SevenParameter>(state().datumModel.parameter), SevenParameter{});

  editor->toggle(Tab::heightFitting, "on", true);
  // The first two rows, the switch and the model, are skipped, so only the parameters are listed.
  EXPECT_EQ(column(Tab::heightFitting, &ParameterRow::key).mid(2),
            (QStringList{"A", "B", "C", "D", "E", "F", "X0", "Y0"}));
  EXPECT_EQ(row(Tab::heightFitting, "model").text, QStringLiteral("Surface Fitting"));
  editor->edit(Tab::heightFitting, "D", "2.5");
  EXPECT_EQ(std::get<HeightFittingParameter>(state().heightFitting.parameter),
            (HeightFittingParameter{0, 0, 0, 2.5, 0, 0, 0, 0}));
  editor->edit(Tab::xyFitting, "k", "3");  // a hidden row takes no edit
  EXPECT_EQ(state().xyFitting.type, XyFittingType::none);
}

TEST_F(CoordSystemPagesTest, fileOnlyHeightFittingsShowTheirOwnRows) {
  struct Case {
    const char* fixture;
    QString name;
    QStringList keys;
  };
  // These two kinds cannot be reached with the switch, which gives a surface fitting, so they are
  // brought in by applying a stored project. They show fewer of the eight parameters: five for the
  // band and one for the fixed fit.
  const Case cases[] = {
      {"linear.cs", "Band fitting", {"A", "B", "C", "X0", "Y0"}},
      {"fixed.cs", "Fixed Fit", {"A"}},
  };
  for (const Case& c : cases) {
    const RtkProject other = world.projectWithFixture(QString::fromLatin1(c.fixture));
    open();
    editor->apply();
    applyChosen(other);
    EXPECT_EQ(row(Tab::heightFitting, "model").text, c.name) << c.fixture;
    EXPECT_EQ(column(Tab::heightFitting, &ParameterRow::key).mid(2), c.keys) << c.fixture;
  }
  // Switched off and on, a band fitting becomes a surface fitting of zeros.
  editor->toggle(Tab::heightFitting, "on", false);
  editor->toggle(Tab::heightFitting, "on", true);
  EXPECT_EQ(state().heightFitting, HeightFitting::switchedOn());
}

TEST_F(CoordSystemPagesTest, aGaussSystemShowsItsTypeButTheMenuOffersOnlyTheOthers) {
  const RtkProject other = world.projectWithFixture(QStringLiteral("gauss.cs"));
  open();
  editor->apply();
  applyChosen(other);
  EXPECT_EQ(row(Tab::projection, "type").text, QStringLiteral("Gauss-Kruger projection"));
  // The applied type is not among the three entries, so no index fits and -1 stands for none. The
  // row's text still names the type.
  EXPECT_EQ(row(Tab::projection, "type").entryIndex, -1);
  EXPECT_EQ(row(Tab::projection, "type").entries.size(), 3);
  // The stored height of 25 is hidden here but not lost from the file, as the view below shows.
  EXPECT_FALSE(has(Tab::projection, "planeHeight"));
  // The view page shows the plane height for every type.
  open(false, other.coordinateSystem->id);
  EXPECT_EQ(row(Tab::projection, "planeHeight").text, QStringLiteral("25.0"));
}

TEST_F(CoordSystemPagesTest, viewModeShowsTheStoredSystemAsReadOnlyRows) {
  const RtkProject utm = world.projectWithFixture(QStringLiteral("all-off.cs"));
  open(false, utm.coordinateSystem->id);
  EXPECT_FALSE(editor->createMode());
  // The same ten rows as in create mode, with plain texts in place of fields and menu. The plane
  // height is among them even though the system is UTM.
  EXPECT_EQ(column(Tab::projection, &ParameterRow::kind),
            (QStringList{"text", "text", "text", "text", "text", "text", "text", "switch", "switch",
                         "switch"}));
  EXPECT_EQ(column(Tab::projection, &ParameterRow::text).mid(0, 7),
            (QStringList{"UTM", "117:00:00", "0.0", "500000.0", "0.0", "000:00:00", "0.9996"}));
  for (const Tab tab :
       {Tab::ellipsoid, Tab::projection, Tab::datumModel, Tab::xyFitting, Tab::heightFitting}) {
    for (const ParameterRow& r : rows(tab)) EXPECT_FALSE(r.enabled) << r.key.toStdString();
  }
  // Nothing a view page sends changes the system.
  const CoordSystemState before = state();
  editor->toggle(Tab::datumModel, "on", true);
  editor->choose(Tab::projection, "type", 0);
  editor->tap(Tab::ellipsoid, "src");
  editor->save();
  EXPECT_EQ(state(), before);
  EXPECT_FALSE(modal.active());

  const RtkProject rotated = world.projectWithFixture(QStringLiteral("rotation.cs"));
  open(false, rotated.coordinateSystem->id);
  // The same file gave 000:00:30 in create mode. A view cannot send its text back, so it shows the
  // unrounded value.
  EXPECT_EQ(
      column(Tab::xyFitting, &ParameterRow::text),
      (QStringList{"", "4-parameters", "12.5", "-7.25", "000:00:29.9999999999999988", "1.00002"}));
  EXPECT_TRUE(row(Tab::xyFitting, "on").checked);
}

TEST_F(CoordSystemPagesTest, theLocatedMeridianFillsTheFieldAndSaveClosesEveryRouteAboveTheRoot) {
  // Puts a second route above the root, so that closing the routes after the save can be seen.
  navigator.pushNamed(QStringLiteral("/create"));
  open();
  editor->choose(Tab::projection, "type", 2);
  world.platform.longitude = 116.4;
  // The located value comes from outside the field, so the field must get a new identity or it
  // would keep its old text.
  const QString identity = row(Tab::projection, "centralMeridian").identity;
  editor->locate();
  ASSERT_TRUE(
      waitUntil([&] { return row(Tab::projection, "centralMeridian").text == "117:00:00"; }));
  EXPECT_NE(row(Tab::projection, "centralMeridian").identity, identity);
  EXPECT_EQ(state().projection.centralMeridian, 117.0);
  editor->save();
  // The second save stands for a double tap. One project folder below shows that it had no effect.
  editor->save();
  EXPECT_EQ(editor->status(), QStringLiteral("created"));
  // The status is already created when save() returns, but the routes may close on a later turn,
  // so the test waits for them.
  ASSERT_TRUE(waitUntil([&] { return navigator.routes().size() == 1; }));
  EXPECT_EQ(navigator.routes().back().name, QStringLiteral("/"));
  EXPECT_EQ(world.projectFolders().size(), 1);
  auto current = world.projects.currentProject();
  ASSERT_TRUE(current && current->coordinateSystem);
  EXPECT_EQ(fileBytes(current->coordinateSystem->path).split('\n').value(1),
            QByteArray("3 117.0 0.0 0.0 500000.0 0.0 0.9996 0 1 1"));
}

}  // namespace
}  // namespace kavo::test
