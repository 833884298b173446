// Booleans and numbers over the text preference store, and the named boxes beside
// "defConfig".
#include "app/TypedPreferences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QFile>
#include <QSettings>

#include "app/Global.h"
#include "app/Preferences.h"
#include "support/TestGlobal.h"

namespace veyrun::test {
namespace {

TEST(TypedPreferences, numbersAndBooleansRoundTripThroughTheirTexts) {
  TempFolders folders;
  Preferences store(folders.path("prefs.ini"));
  TypedPreferences typed(store);
  const double values[] = {0.0,
                           -0.0,
                           1.5,
                           500000.0,
                           1e-7,
                           1.5e21,
                           -273.15,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::infinity()};
  for (const double value : values) {
    typed.setNumber("n", value);
    const auto back = typed.number("n");
    ASSERT_TRUE(back.has_value()) << store.text("n")->toStdString();
    EXPECT_EQ(*back, value) << store.text("n")->toStdString();
    // -0.0 == 0.0 holds, so the comparison above would accept a text that lost its minus; the sign
    // bit tells the two zeros apart.
    EXPECT_EQ(std::signbit(*back), std::signbit(value));
  }
  typed.setNumber("n", 500000.0);
  EXPECT_EQ(store.text("n"), "500000.0");
  // NaN equals nothing, not even itself, so it can't stand in the table above, where EXPECT_EQ
  // would fail even after a correct round trip.
  typed.setNumber("n", std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(*typed.number("n")));

  typed.setBoolean("b", true);
  EXPECT_EQ(store.text("b"), "true");
  EXPECT_EQ(typed.boolean("b"), true);
  typed.setBoolean("b", false);
  EXPECT_EQ(typed.boolean("b"), false);
  EXPECT_EQ(typed.boolean("absent"), std::nullopt);
  // A text other than the stored spellings reads as nullopt, the same result as for an absent key,
  // and not as false.
  for (const char* other : {"TRUE", "1", "yes", ""}) {
    store.setText("b", other);
    EXPECT_EQ(typed.boolean("b"), std::nullopt) << other;
  }
  // Infinity and NaN do round-trip above, so the store must spell them in some other way than
  // "inf" and "nan", which are refused here.
  for (const char* other : {"", "1.5.2", "0x10", "inf", "nan"}) {
    store.setText("n", other);
    EXPECT_EQ(typed.number("n"), std::nullopt) << other;
  }
}

TEST(NamedBoxes, eachBoxIsItsOwnFileBesideDefConfig) {
  TempFolders folders;
  std::map<QString, QString> secrets;
  Global global(globalDeps(folders, secrets));
  Preferences& reports = global.box("kavo_report");
  // The addresses are compared: a second request for a name must give the same object, so that
  // code in different places shares one box.
  EXPECT_EQ(&reports, &global.box("kavo_report"));
  EXPECT_EQ(&global.getConfig(), &global.box("defConfig"));
  reports.setText("SN1", "attributes");
  global.getConfig().setText("other", "x");
  // Both boxes are synced first because the checks below open the files through separate QSettings
  // objects, which read what is on disk.
  ASSERT_TRUE(reports.sync());
  ASSERT_TRUE(global.getConfig().sync());
  const QString folder = folders.get().appSupport + "/config/";
  const QSettings reportFile(folder + "kavo_report.ini", QSettings::IniFormat);
  EXPECT_EQ(reportFile.allKeys(), QStringList{"SN1"});
  const QSettings defFile(folder + "defConfig.ini", QSettings::IniFormat);
  EXPECT_EQ(defFile.allKeys(), QStringList{"other"});
  EXPECT_EQ(reports.keys(), QStringList{"SN1"});
}

}  // namespace
}  // namespace veyrun::test
