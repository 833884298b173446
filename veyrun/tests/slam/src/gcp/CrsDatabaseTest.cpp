/*
 * Checks the bundled table of coordinate reference systems and the name search over it. The asset
 * test queries the file through the SQLite shell and compares row counts with PROJ's own database,
 * which must be installed at its system path. The search tests go through
 * `GroundControlPointHelper` and take SQL on the same file as the reference. The helper is called
 * statically and keeps the opened database between calls, so a test must run `initGcpDb` before it
 * searches.
 */
#include <algorithm>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "common/support/SqliteShell.h"
#include "slam/src/gcp/GroundControlPointHelper.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

QString asset() {
  return VEYRUN_PROJ_LITE_DB;
}

// Keeps the order found, which lets a caller compare it with rows read in `rowid` order.
QStringList namesOf(const std::vector<ProjText>& found) {
  QStringList names;
  for (const ProjText& crs : found) names << crs.name;
  return names;
}

// A search that returns an error is recorded as a test failure and then treated as empty, so the
// caller can go on without a null check. A successful search with no match is also empty but
// records nothing.
std::vector<ProjText> projected(const QString& search) {
  auto found = test::await(GroundControlPointHelper::getProjCRS(search));
  EXPECT_TRUE(found) << search.toStdString();
  return found ? *found : std::vector<ProjText>{};
}

std::vector<ProjText> geographic(const QString& search) {
  auto found = test::await(GroundControlPointHelper::getGeoCRS(search));
  EXPECT_TRUE(found) << search.toStdString();
  return found ? *found : std::vector<ProjText>{};
}

// The shell's answer lines as a list.
QStringList shellLines(const QString& file, const QString& sql) {
  const test::ShellResult result = test::sqliteShell(file, sql);
  EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
  // Splitting an empty string would give a list with one empty entry, so a query without rows is
  // turned into an empty list first.
  return result.out.isEmpty() ? QStringList{} : result.out.split('\n');
}

TEST(ProjAssetTest, holdsTheNonDeprecatedEpsgSystemsWithTheirClassicProjText) {
  // Sorting by name makes the answer independent of the column order in the table; a missing
  // column shortens the list.
  EXPECT_EQ(shellLines(asset(),
                       "select name from pragma_table_info('spatial_ref_sys') "
                       "where name in ('name','crs_type','proj4text') order by name"),
            (QStringList{"crs_type", "name", "proj4text"}));
  EXPECT_EQ(shellLines(asset(),
                       "select proj4text from spatial_ref_sys where name = "
                       "'WGS 84 / UTM zone 50N'"),
            QStringList{"+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs"});
  // Counts the rows that break either rule, so the expected answer is `0`.
  EXPECT_EQ(shellLines(asset(),
                       "select count(*) from spatial_ref_sys where proj4text like "
                       "'%+type=crs%' or crs_type not in ('Projected CRS', "
                       "'Geographic 2D CRS')"),
            QStringList{"0"});
  // PROJ's own tables are the reference: every row is one of its systems, and only the few
  // without a PROJ.4 form are left out.
  const QString proj = "/usr/share/proj/proj.db";
  // `geodetic_crs` also holds geocentric and 3D systems, so the extra condition narrows it to the
  // type that the asset stores.
  for (const auto& [kind, table, extra] :
       {std::tuple{"Projected CRS", "projected_crs", ""},
        std::tuple{"Geographic 2D CRS", "geodetic_crs", " and type = 'geographic 2D'"}}) {
    // If the query gives no line, `value(0)` is an empty string and converts to 0, which the
    // `EXPECT_GT` below reports.
    const int ours = shellLines(asset(), QString("select count(*) from spatial_ref_sys where "
                                                 "crs_type = '%1'")
                                             .arg(kind))
                         .value(0)
                         .toInt();
    const int theirs = shellLines(proj, QString("select count(*) from %1 where auth_name = "
                                                "'EPSG' and deprecated = 0%2")
                                            .arg(table, extra))
                           .value(0)
                           .toInt();
    EXPECT_GT(ours, 0) << kind;
    EXPECT_LE(ours, theirs) << kind;
    // Allows at most 50 systems to be left out per kind: if PROJ had 1000, the asset would need
    // between 950 and 1000.
    EXPECT_GE(ours, theirs - 50) << kind;
  }
}

class CrsSearchTest : public ::testing::Test {
 protected:
  // Opens the asset anew for each test, so no test depends on the database that an earlier one
  // left open.
  void SetUp() override { test::await(GroundControlPointHelper::initGcpDb(asset())); }
  // As a member it exists before `SetUp` opens the database and lasts until the test is over.
  test::TempFolders folders;
};

TEST_F(CrsSearchTest, findsSystemsIgnoringCaseAndBlanks) {
  const auto utm = projected("utm zone");
  const auto zone50 = std::find_if(utm.begin(), utm.end(), [](const ProjText& crs) {
    return crs.name == "WGS 84 / UTM zone 50N";
  });
  ASSERT_NE(zone50, utm.end());
  EXPECT_EQ(zone50->text, "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs");
  EXPECT_GT(utm.size(), 100u);
  EXPECT_TRUE(namesOf(geographic("wgs84")).contains("WGS 84"));
  // Blanks are dropped from the search text as well as from the name, so both sides become
  // `wgs84`.
  EXPECT_TRUE(namesOf(geographic("W G S 8 4")).contains("WGS 84"));
  // Projected names may contain the text, as `WGS 84 / UTM zone 50N` does, but the bare `WGS 84`
  // is a geographic system and must not appear in this list.
  EXPECT_FALSE(namesOf(projected("wgs84")).contains("WGS 84"));
}

// The shell runs the plain ASCII form of the search on the same file: a name matches when it
// contains the text, whatever the text holds.
TEST_F(CrsSearchTest, everySearchTextIsALiteral) {
  // Nine characters repeated 114 times make 1026, a little over a kilobyte.
  const QString kilobyte = QString("wgs84/utm").repeated(114);
  for (const QString& search :
       {QString("%"), QString("_"), QString("'"), QString("\""), QString("\\"), QString(""),
        kilobyte, QString("utm zone 50"), QString("(")}) {
    for (const char* kind : {"Projected CRS", "Geographic 2D CRS"}) {
      // Repeats the fold that the SQL applies to the name: lower case and no blanks. The quote is
      // then doubled because the text goes inside an SQL string literal.
      QString literal = search.toLower().remove(' ');
      literal.replace("'", "''");
      // `instr` has no wildcards, so `%` and `_` count as ordinary characters. For an empty text
      // it returns 1, which selects every row of the kind. Both values go into one `arg` call, so
      // a `%` in the search text is not taken for a place marker.
      const QStringList expected = shellLines(
          asset(), QString("select name from spatial_ref_sys where crs_type = '%1' and "
                           "instr(replace(lower(name), ' ', ''), '%2') > 0 order by rowid")
                       .arg(kind, literal));
      const QStringList found =
          namesOf(QString(kind) == "Projected CRS" ? projected(search) : geographic(search));
      EXPECT_EQ(found, expected) << kind << " / " << search.left(20).toStdString();
    }
  }
  // An empty search must return all projected systems, with no upper limit on the result.
  EXPECT_EQ(namesOf(projected("")).size(),
            shellLines(asset(),
                       "select count(*) from spatial_ref_sys where crs_type = "
                       "'Projected CRS'")
                .value(0)
                .toInt());
}

TEST(CrsFoldTest, accentedCapitalsMatchTheirSmallLetters) {
  test::TempFolders folders;
  QTemporaryDir dir;
  const QString file = dir.filePath("fold.db");
  // `folded_name` holds the name in lower case, without blanks and with its accents kept. SQLite's
  // built-in `lower` changes ASCII letters only, so a fold made in SQL would leave `É` as it is.
  const test::ShellResult made = test::sqliteShell(
      file,
      "create table spatial_ref_sys (name text, crs_type text, proj4text text, folded_name text);"
      "insert into spatial_ref_sys values ('Réseau Géodésique Français 1993', 'Geographic 2D CRS',"
      " '+proj=longlat +no_defs', 'réseaugéodésiquefrançais1993');"
      "insert into spatial_ref_sys values ('ÉTRS 89', 'Geographic 2D CRS', '+proj=longlat', "
      "'étrs89');");
  ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
  test::await(GroundControlPointHelper::initGcpDb(file));
  // `ÉSEAU GÉO` folds to `éseaugéo`, which lies inside `réseaugéodésiquefrançais1993`, so the
  // match runs across the blank in the name.
  EXPECT_EQ(namesOf(geographic("ÉSEAU GÉO")), QStringList{"Réseau Géodésique Français 1993"});
  EXPECT_EQ(namesOf(geographic("étrs")), QStringList{"ÉTRS 89"});
  // Accents are not stripped: a plain `e` is found in `réseau...` but not in `étrs89`, which
  // leaves one match.
  EXPECT_EQ(namesOf(geographic("e")).size(), 1);
}

TEST(CrsOpenTest, aFileThatCannotBeOpenedGivesTheErrorLineAndEmptySearches) {
  test::TempFolders folders;
  QTemporaryDir dir;
  QFile text(dir.filePath("not-a-database.db"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write(QByteArray(4096, 'x'));
  text.close();
  // PROJ's own database, as a copy: opening a store narrows its file's mode, and the system's
  // file must stay readable for everyone.
  const QString proj = dir.filePath("proj.db");
  ASSERT_TRUE(QFile::copy("/usr/share/proj/proj.db", proj));
  // Three ways to fail: a file that is not a database, a path with no file, and a real database
  // laid out with PROJ's own tables.
  for (const QString& path : {text.fileName(), dir.filePath("missing.db"), proj}) {
    // Starting from a working database gives the empty searches below their meaning: the failed
    // call must not leave the earlier database searchable.
    test::await(GroundControlPointHelper::initGcpDb(asset()));
    ASSERT_FALSE(projected("utm").empty());
    test::await(GroundControlPointHelper::initGcpDb(path));
    EXPECT_TRUE(projected("utm").empty()) << path.toStdString();
    EXPECT_TRUE(geographic("").empty()) << path.toStdString();
  }
  // SQLite can create a missing file when it opens one, so this makes sure that the failed attempt
  // left none behind.
  EXPECT_FALSE(QFile::exists(dir.filePath("missing.db")));
  // One line is expected for each failed path, so three in all; the successful openings in the
  // loop must add none under this name.
  const QStringList errors =
      test::logLines(folders.get().appSupport).filter("GroundControlPointHelper::initGcpDb");
  EXPECT_EQ(errors.size(), 3) << errors.join('\n').toStdString();
  for (const QString& line : errors) {
    EXPECT_TRUE(line.contains("E GroundControlPointHelper::initGcpDb")) << line.toStdString();
  }
}

}  // namespace
}  // namespace veyrun
