/*
 * Checks the Wi-Fi country table and the two forms that write country and band to a scanner, using
 * emulated scanners instead of real ones. The plain tests cover the static data: codes, band
 * conversions and translated texts. The fixture tests open a form, let it read the scanner's
 * status, change fields and then save or go back. They judge the result by the requests the
 * emulator recorded, the toasts, the dialogs and the close signals. Order matters in them: replies
 * are scripted before the form that reads them is opened, and recorded requests are dropped before
 * the step whose requests are compared.
 */
#include <map>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "generated/l10n/S.h"
#include "support/TestTimeout.h"

#include "ScopedState.h"
#include "ui/settings/AreaCodeController.h"
#include "ui/settings/SettingsFixture.h"
#include "ui/settings/SettingsPage.h"
#include "ui/settings/WifiConfigController.h"
#include "ui/settings/WifiCountryList.h"
#include "widgets/intl_input_phone_number/src/providers/CountryProvider.h"
#include "widgets/intl_input_phone_number/src/widgets/CountrySearchListModel.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

// The first generation takes country and band as two requests, on the first two paths. The sorvik
// and quillon devices take both in one request on the third path.
const QString countryPath = QStringLiteral("/slam/set_wifi_country_code");
const QString modePath = QStringLiteral("/slam/set_wifi_mode");
const QString sorvikSetPath = QStringLiteral("/sorvik/set_wifi_country_mode");

// Pins the sizes and the order of the accepted countries. Comparing the list's size with the size
// of a set built from it shows that no code is listed twice.
TEST(WifiCountryListTest, holdsTheAcceptedCountriesInTheTablesOrder) {
  const QStringList& codes = WifiCountryList::codes();
  EXPECT_EQ(codes.size(), 140);
  EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), 140);
  EXPECT_TRUE(codes.contains("FM"));
  EXPECT_TRUE(codes.contains("SG"));
  EXPECT_EQ(WifiCountryList::only24G().size(), 33);
  // The 2.4 GHz list has to be a subset of the accepted codes. A code found only there could not
  // be offered by the picker.
  for (const QString& code : WifiCountryList::only24G()) EXPECT_TRUE(codes.contains(code));

  // Getting 140 countries back from 140 codes means that no accepted code was lost while it was
  // matched against the 246-row table.
  const QList<Country> countries = WifiCountryList::countries();
  ASSERT_EQ(countries.size(), 140);
  const QList<Country> table = CountryProvider::getCountriesData({});
  EXPECT_EQ(table.size(), 246);
  // The table's order, not the list's: "SY" comes after "TW" in the list.
  qsizetype last = -1;
  for (const Country& country : countries) {
    // A country missing from the table leaves this at -1, which is not greater than the last
    // position, so the check below fails for it as well as for a wrong order. The first country
    // may sit in row 0 because the search for order also starts from -1.
    qsizetype at = -1;
    for (qsizetype row = 0; row < table.size(); ++row) {
      if (table[row].alpha2Code() == country.alpha2Code()) at = row;
    }
    EXPECT_GT(at, last) << country.alpha2Code().value_or("").toStdString();
    last = at;
  }
  EXPECT_TRUE(std::any_of(countries.cbegin(), countries.cend(),
                          [](const Country& c) { return c.alpha2Code() == "AN"; }));
}

// The region is cut off after either separator, so "zh-CN" and "zh_TW" both give "zh". The old
// codes "iw" and "in" become today's "he" and "id", and an empty code stays empty.
TEST(WifiCountryListTest, thePickersLanguageIsTheLocalesCurrentLanguageCode) {
  const struct {
    QString code;
    QString language;
  } cases[] = {{"zh", "zh"}, {"zh-CN", "zh"}, {"zh_TW", "zh"}, {"en", "en"},
               {"iw", "he"}, {"in", "id"},    {"", ""}};
  for (const auto& each : cases) {
    EXPECT_EQ(WifiCountryList::pickerLanguage(each.code), each.language) << each.code.toStdString();
  }
}

// Every Chinese catalogue has a text of its own for what the add-device page and the Wi-Fi and
// country-code forms show; the English text stands in only for English.
TEST(ProvisioningScreenTexts, theChineseCataloguesHaveTheirOwnTexts) {
  // A key belongs here only when its Chinese text differs from the English one in all three
  // regions. A word that is spelled the same in both languages would fail the comparison below.
  const QStringList keys{"addDevicePage",
                         "addDevicePageWifiConnect",
                         "guideOfAddDeviceByWifi",
                         "addDevicePageNfcConnect",
                         "addDevicePageNfcConnect1",
                         "addDevicePageNfcConnect2",
                         "nfcSupportHint",
                         "settingsHintOfSelectBt",
                         "settingsPageKavoSettingBluetoothOff",
                         "settingsHintOfNoDevice",
                         "wlanConnected",
                         "connectGettingIP",
                         "wlanAvailable",
                         "settingsNetworkSettingWifi",
                         "settingsWiFiName",
                         "settingsWiFiPassword",
                         "savedNetworks",
                         "forgetNetwork",
                         "settingsPageWifiSettings",
                         "settingsPageWifiSettingsCountry",
                         "settingsPageWifiSettingsCountryInput",
                         "settingsPageWifiSettingsMode",
                         "settingsPageWifiSettingsModeInput",
                         "settingsPageWifiPleaseSetWifi",
                         "settingsPageWifiRecommend5G",
                         "settingsPageWifiSettingsBandWarn",
                         "recommended",
                         "loginPageFormSearchCountry",
                         "connectPellar",
                         "operationSucceeded",
                         "operationFailed",
                         "dialogUnsaved",
                         "dialogUnsavedContent",
                         "ignore",
                         "save",
                         "settingsPageAreaCodeHint",
                         "confirm"};
  // The same argument goes into the English and the Chinese lookups, so a difference between two
  // texts comes from the catalogues and not from the inserted word.
  const QVariantList slam{QStringLiteral("SLAM")};
  // Waiting for the load to finish matters because the lookups read whichever catalogue is
  // current. A lookup made too early could still see the previous language.
  const auto load = [](const l10n::LocaleId& locale) { test::await(l10n::S::load(locale)); };
  load(l10n::LocaleId::fromCodes("en"));
  // The English texts are copied out before another locale is loaded, since later lookups by the
  // same key answer in Chinese.
  std::map<QString, QString> english;
  for (const QString& key : keys) {
    const auto text = l10n::S::lookupByName(key, slam);
    ASSERT_TRUE(text) << key.toStdString();
    english[key] = *text;
  }
  // The rest of the process reads English again, whichever way this test ends.
  const veyrun_test::Restorer backToEnglish([&] { load(l10n::LocaleId::fromCodes("en")); });
  for (const char* region : {"CN", "HK", "TW"}) {
    load(l10n::LocaleId::fromCodes("zh", {}, QString::fromLatin1(region)));
    for (const QString& key : keys) {
      const auto text = l10n::S::lookupByName(key, slam);
      ASSERT_TRUE(text) << key.toStdString();
      EXPECT_FALSE(text->isEmpty()) << key.toStdString() << " zh_" << region;
      EXPECT_NE(*text, english[key]) << key.toStdString() << " zh_" << region;
    }
  }
}

// The two directions are not exact inverses. A missing mode becomes an empty band, but an empty
// band becomes mode 1, and the unknown mode 7 becomes "2.4G", which goes back as 0.
TEST(WifiCountryListTest, bandsFromModesAndBack) {
  EXPECT_EQ(WifiCountryList::bandOf(std::nullopt), "");
  EXPECT_EQ(WifiCountryList::bandOf(1), "5G");
  EXPECT_EQ(WifiCountryList::bandOf(0), "2.4G");
  EXPECT_EQ(WifiCountryList::bandOf(7), "2.4G");
  EXPECT_EQ(WifiCountryList::modeOf("2.4G"), 0);
  EXPECT_EQ(WifiCountryList::modeOf("5G"), 1);
  EXPECT_EQ(WifiCountryList::modeOf(""), 1);
}

// The forms over the emulators of the settings fixture (and a quillon one), the real
// connection controller over a named Wi-Fi, the dialog queue, toasts and overlay.
class WifiFormsTest : public test::SettingsFixture {
 protected:
  // A form that has read the scanner, when `reads`.
  template <class Form>
  std::unique_ptr<Form> form(SlamDevice& device, bool reads) {
    // Both form types are built from the same dependencies, so one template serves both. The
    // caller owns the form, while the device and the fixture's services must outlive it.
    auto made = std::make_unique<Form>(WifiFormDeps{
        .device = device, .connection = connection, .dialogs = dialogs, .toasts = overlay});
    // The spy is attached before onInit(), because a state change sent while the form starts would
    // otherwise be missed and the wait below would time out.
    QSignalSpy loaded(made.get(), &Form::stateChanged);
    made->onInit();
    if (reads) {
      // This is an EXPECT because a fatal assertion cannot be used in a function that returns a
      // value. A form that did not load is still returned, and the test goes on to its own checks.
      EXPECT_TRUE(waitUntil([&] { return loaded.count() > 0; }, test::longWait));
    } else {
      // With no read there is no signal to wait for, so the form just gets time in which an
      // unwanted request could show up.
      settle();
    }
    return made;
  }
  // Pass false for `reads` when the computer is not on the scanner's network. The form then sends
  // no status request, and waiting for a state change would fail.
  std::unique_ptr<WifiConfigController> wifiForm(SlamDevice& device, bool reads = true) {
    return form<WifiConfigController>(device, reads);
  }
  // This waits for a state change even when the scanner refuses the status request, so the form
  // has to announce a failed read too.
  std::unique_ptr<AreaCodeController> areaForm(SlamDevice& device) {
    return form<AreaCodeController>(device, true);
  }
  // Call this before opening the form, since the status is read during onInit(). The table test
  // passes false for `sticky` because it scripts a new status for each of its cases.
  void pellarReports(const QJsonObject& status, bool sticky = true) {
    scriptOn(emulator, "/slam/get_wifi_status", ok(status), sticky);
  }
  // The pellar, with the computer on its access point.
  SlamDevicePtr pellarOnItsWifi() {
    // The device is set up first, then the Wi-Fi is joined, and the requests made on the way are
    // dropped last. What a test finds in the emulator afterwards comes from the form.
    auto device = pellarDevice();
    joinWifi(QStringLiteral("PELLAR_0089"));
    forget(emulator);
    return device;
  }
  // Both ports are pointed at the quillon emulator before the device is created from the shared
  // context. Tests assert quillonStarted first, so that a failed start is reported before its port
  // is used.
  SlamDevicePtr quillonDevice(bool connected = true) {
    context.api.port = quillon.port();
    context.rpcPort = quillon.port();
    return storedDevice(QStringLiteral("QUILLON2204001"), QStringLiteral("QUILLON_4001"),
                        connected);
  }

  // Must stay declared above quillonStarted. Members are initialized in the order of declaration,
  // and the next initializer calls start() on this object.
  emulator::ScannerEmulator quillon{
      {.model = emulator::ScannerModel::quillon, .serial = QStringLiteral("QUILLON2204001")}};
  bool quillonStarted = quillon.start();
};

// Goes from "CN" on 2.4 GHz to "JP", which allows that band only. The band does not change, so
// saving needs no warning dialog and the writes go out at once.
TEST_F(WifiFormsTest, aTwoFourOnlyCountryLocksTheBandAndSavesAtOnce) {
  pellarReports({{"countryCode", "CN"}, {"wifiMode", 0}});
  auto device = pellarOnItsWifi();
  auto form = wifiForm(*device);
  EXPECT_EQ(form->countryText(), "CN");
  EXPECT_EQ(form->bandText(), "2.4G");
  EXPECT_FALSE(form->updated());

  form->pickCountry("JP");
  EXPECT_EQ(form->bandText(), "2.4G");
  EXPECT_TRUE(form->bandLocked());
  // Passing false asks for 5 GHz. While the band is locked the request has no effect, so the text
  // below still reads "2.4G".
  form->chooseBand(false);
  EXPECT_EQ(form->bandText(), "2.4G");
  // No recommendation for a country that allows 2.4 GHz only.
  EXPECT_EQ(form->hintText(),
            "Please select the country code and Wi-Fi frequency band of your current SLAM device.");

  // Drops the status read, so that the lists compared below hold only what save() sent.
  forget(emulator);
  form->save();
  // The success toast marks the end of the save. Reading the recorded paths before it could miss
  // the second write.
  ASSERT_TRUE(toastShows("Succeed!"));
  // The country first, then the band.
  QStringList writes;
  // Other requests may be recorded in between, so only the two write paths are kept. Their order
  // in the list is the order in which the emulator received them.
  for (const QString& path : pathsOf(emulator)) {
    if (path == countryPath || path == modePath) writes << path;
  }
  EXPECT_EQ(writes, (QStringList{countryPath, modePath}));
  EXPECT_EQ(targetsOf(emulator, countryPath), QStringList{countryPath + "?countryCode=JP"});
  EXPECT_EQ(targetsOf(emulator, modePath), QStringList{modePath + "?mode=0"});
  EXPECT_TRUE(layer.shown.empty());
  // After a successful save the written values count as the scanner's own, so the form no longer
  // reports a change.
  EXPECT_FALSE(form->updated());
}

// The scanner holds 2.4 GHz and the form moves to 5 GHz. A changed band has to be confirmed in a
// dialog before anything is written, the country included.
TEST_F(WifiFormsTest, anotherBandWarnsFirstAndWritesOnConfirm) {
  pellarReports({{"countryCode", "CN"}, {"wifiMode", 0}});
  auto device = pellarOnItsWifi();
  auto form = wifiForm(*device);
  form->pickCountry("US");
  EXPECT_FALSE(form->bandLocked());
  // The picker opens on the band the form holds at that moment, which is still the 2.4 GHz read
  // from the scanner.
  EXPECT_TRUE(form->bandPickerStartsOn24G());
  form->chooseBand(false);
  EXPECT_EQ(form->bandText(), "5G");
  EXPECT_TRUE(form->hintText().endsWith("device.5G Wi-Fi frequency band is recommended."));

  forget(emulator);
  form->save();
  // Gives a write that wrongly skipped the dialog time to reach the emulator. Without the pause
  // the two emptiness checks could pass too early.
  settle();
  EXPECT_TRUE(targetsOf(emulator, countryPath).isEmpty());
  EXPECT_TRUE(targetsOf(emulator, modePath).isEmpty());
  ASSERT_TRUE(waitUntil([&] { return !layer.shown.empty(); }, test::longWait));
  EXPECT_EQ(layer.shown.back().type, DialogType::setWifiWarn);
  EXPECT_EQ(layer.top().title(), "Wi-Fi Settings");
  // A fatal failure inside a helper ends only that helper. The wrapper turns it into the end of
  // this test, instead of a long wait for a toast that cannot come.
  ASSERT_NO_FATAL_FAILURE(layer.top().confirm());
  ASSERT_TRUE(toastShows("Succeed!"));
  EXPECT_EQ(targetsOf(emulator, countryPath), QStringList{countryPath + "?countryCode=US"});
  EXPECT_EQ(targetsOf(emulator, modePath), QStringList{modePath + "?mode=1"});
}

// One form goes through all the steps, so each row starts from the band the previous row left.
// "IR" moves 2.4 GHz to 5 GHz and locks it, "US" unlocks it but keeps 5 GHz, "JP" forces it back
// to 2.4 GHz, and "DE" unlocks it without a change. Reordering the rows changes the expected
// bands.
TEST_F(WifiFormsTest, theLockFollowsTheCountry) {
  pellarReports({{"countryCode", "CN"}, {"wifiMode", 0}});
  auto device = pellarOnItsWifi();
  auto form = wifiForm(*device);
  const struct {
    QString country;
    QString band;
    bool locked;
  } steps[] = {{"IR", "5G", true},
               {"US", "5G", false},
               {"JP", "2.4G", true},
               {"DE", "2.4G", false},
               {"", "2.4G", false}};
  for (const auto& step : steps) {
    form->pickCountry(step.country);
    EXPECT_EQ(form->bandText(), step.band) << step.country.toStdString();
    EXPECT_EQ(form->bandLocked(), step.locked) << step.country.toStdString();
  }
  // The picker closed without a pick kept "DE".
  EXPECT_EQ(form->countryText(), "DE");
}

// Shows how a reported status becomes form fields. Mode 7 reads as "2.4G", and a missing mode
// leaves the band empty. A code outside the list or in lower case is shown as it came. "JP" with
// mode 1 contradicts the country's lock: the form corrects the band to "2.4G" and counts that as
// an unsaved change, because the scanner still holds the other value.
TEST_F(WifiFormsTest, statusValuesGiveTheFields) {
  const struct {
    QJsonObject status;
    QString country;
    QString band;
    bool updated;
  } cases[] = {
      {{}, "", "", false},
      {{{"countryCode", "US"}, {"wifiMode", 1}}, "US", "5G", false},
      {{{"countryCode", "US"}, {"wifiMode", 7}}, "US", "2.4G", false},
      {{{"countryCode", "JP"}, {"wifiMode", 1}}, "JP", "2.4G", true},
      {{{"countryCode", "XX"}, {"wifiMode", 0}}, "XX", "2.4G", false},
      {{{"countryCode", "cn"}}, "cn", "", false},
  };
  auto device = pellarOnItsWifi();
  for (const auto& each : cases) {
    pellarReports(each.status, false);
    auto form = wifiForm(*device);
    EXPECT_EQ(form->countryText(), each.country) << QJsonDocument(each.status).toJson().data();
    EXPECT_EQ(form->bandText(), each.band) << QJsonDocument(each.status).toJson().data();
    EXPECT_EQ(form->updated(), each.updated) << QJsonDocument(each.status).toJson().data();
  }
}

// The device is there, but the computer is on another Wi-Fi. The form then stays empty, refuses to
// save with a toast, and lets the user leave without a question even after a pick.
TEST_F(WifiFormsTest, offTheScannersNetworkNothingIsReadAndBackCloses) {
  auto device = pellarDevice();
  joinWifi(QStringLiteral("HomeNet"));
  forget(emulator);
  auto form = wifiForm(*device, false);
  EXPECT_FALSE(pathsOf(emulator).contains("/slam/get_wifi_status"));
  EXPECT_TRUE(targetsOf(emulator, countryPath).isEmpty());
  EXPECT_EQ(form->countryText(), "");
  EXPECT_EQ(form->bandText(), "");
  // An empty band does not count as 2.4 GHz, so the picker does not open on it.
  EXPECT_FALSE(form->bandPickerStartsOn24G());
  form->save();
  ASSERT_TRUE(toastShows("Please connect to SLAM's Wi-Fi"));

  form->pickCountry("US");
  QSignalSpy closed(form.get(), &WifiConfigController::closeRequested);
  form->back();
  // The close is awaited here, while the country-code form's close is checked straight after
  // back().
  ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }));
  EXPECT_FALSE(form->unsavedShown());
  EXPECT_FALSE(pathsOf(emulator).contains("/slam/get_wifi_status"));
  EXPECT_TRUE(targetsOf(emulator, countryPath).isEmpty());
}

// A reply with a success status is not enough: the scanner must echo the country it was sent. Here
// "DE" is written and "CN" comes back, so the save fails and "DE" stays in the form as an unsaved
// change, ready for another try.
TEST_F(WifiFormsTest, aWrongEchoFailsAndKeepsTheChange) {
  pellarReports({{"countryCode", "CN"}, {"wifiMode", 0}});
  auto device = pellarOnItsWifi();
  scriptOn(emulator, countryPath, ok(QJsonObject{{"countryCode", "CN"}}));
  auto form = wifiForm(*device);
  form->pickCountry("DE");
  form->save();
  ASSERT_TRUE(toastShows("Operation failed!"));
  EXPECT_TRUE(form->updated());
  EXPECT_EQ(form->countryText(), "DE");
}

// Walks three ways out with one form: without changes it closes at once, with a change it asks,
// and the answer may be to ignore or to save. Closing is only a signal here, so the form lives on
// and the close count rises from 1 to 3.
TEST_F(WifiFormsTest, backWithChangesOnTheNetworkAsksAndIgnoreCloses) {
  pellarReports({{"countryCode", "CN"}, {"wifiMode", 0}});
  auto device = pellarOnItsWifi();
  auto form = wifiForm(*device);
  QSignalSpy closed(form.get(), &WifiConfigController::closeRequested);
  form->back();
  ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }));

  form->pickCountry("DE");
  form->back();
  ASSERT_TRUE(waitUntil([&] { return form->unsavedShown(); }));
  EXPECT_TRUE(form->unsavedShowsIgnore());
  EXPECT_EQ(closed.count(), 1);
  // Ignoring closes at once but does not reset the fields. "DE" is still unsaved afterwards, which
  // is why the next back() asks again.
  form->unsavedIgnore();
  EXPECT_EQ(closed.count(), 2);
  EXPECT_FALSE(form->unsavedShown());

  // Save from the dialog closes after the write.
  form->back();
  ASSERT_TRUE(waitUntil([&] { return form->unsavedShown(); }));
  // The band is still the reported 2.4 GHz, so this save does not stop at the band warning and can
  // go straight to the write and the close.
  form->unsavedSave();
  ASSERT_TRUE(waitUntil([&] { return closed.count() == 3; }, test::longWait));
  EXPECT_EQ(targetsOf(emulator, countryPath), QStringList{countryPath + "?countryCode=DE"});
}

// Nothing is scripted for the first read, so "CN" and "2.4G" are what the sorvik emulator reports
// by itself. The band travels as `freq`, with 0 for 2.4 GHz.
TEST_F(WifiFormsTest, theSecondGenerationWritesBothInOneRequest) {
  auto device = sorvikDevice();
  joinWifi(QStringLiteral("SORVIK_0001"));
  forget(sorvik);
  auto form = wifiForm(*device);
  EXPECT_EQ(form->countryText(), "CN");
  EXPECT_EQ(form->bandText(), "2.4G");
  form->pickCountry("JP");
  form->save();
  ASSERT_TRUE(toastShows("Succeed!"));
  EXPECT_EQ(targetsOf(sorvik, sorvikSetPath),
            QStringList{sorvikSetPath + "?countryCode=JP&freq=0"});

  // The envelope still says success, but a `setWifi` of 0 inside it counts as a failed write. The
  // form keeps the new country as unsaved.
  scriptOn(sorvik, sorvikSetPath, ok(QJsonObject{{"setWifi", 0}}));
  form->pickCountry("AE");
  form->save();
  ASSERT_TRUE(toastShows("Operation failed!"));
  EXPECT_TRUE(form->updated());
}

// This form changes the country only, yet the request also carries a band. It sends back the one
// the scanner reported, so "2.4G" becomes `freq=0` and a new country does not switch the band.
TEST_F(WifiFormsTest, theCountryCodeFormKeepsTheReportedBand) {
  ASSERT_TRUE(quillonStarted);
  auto device = quillonDevice();
  forget(quillon);
  auto form = areaForm(*device);
  EXPECT_EQ(form->countryText(), "CN");
  EXPECT_EQ(form->band(), "2.4G");
  // Nothing changed: Save does nothing.
  form->save();
  // Picking the country the scanner already has is no change, so this save() sends nothing either.
  form->pickCountry("CN");
  form->save();
  settle();
  EXPECT_TRUE(targetsOf(quillon, sorvikSetPath).isEmpty());
  EXPECT_FALSE(form->updated());

  form->pickCountry("DE");
  EXPECT_TRUE(form->updated());
  form->save();
  ASSERT_TRUE(toastShows("Succeed!"));
  EXPECT_EQ(targetsOf(quillon, sorvikSetPath),
            QStringList{sorvikSetPath + "?countryCode=DE&freq=0"});
  EXPECT_FALSE(form->updated());

  scriptOn(quillon, sorvikSetPath, ok(QJsonObject{{"setWifi", 0}}));
  form->pickCountry("FR");
  form->save();
  ASSERT_TRUE(toastShows("Operation failed!"));
  EXPECT_TRUE(form->updated());
}

// With the status refused there is no band to send back. The empty band is written as `freq=1`, in
// line with modeOf(""), which gives 1.
TEST_F(WifiFormsTest, theCountryCodeFormWithoutStatusWrites5GHz) {
  ASSERT_TRUE(quillonStarted);
  scriptOn(quillon, "/slam/get_wifi_status", refused("busy"));
  auto device = quillonDevice();
  forget(quillon);
  auto form = areaForm(*device);
  EXPECT_EQ(form->countryText(), "");
  EXPECT_EQ(form->band(), "");
  form->pickCountry("DE");
  form->save();
  ASSERT_TRUE(toastShows("Succeed!"));
  EXPECT_EQ(targetsOf(quillon, sorvikSetPath),
            QStringList{sorvikSetPath + "?countryCode=DE&freq=1"});
}

// The question depends on the connection as well as on the change. "DE" stays unsaved through the
// whole test, but once the device is disconnected, back() closes without asking.
TEST_F(WifiFormsTest, theCountryCodeBackGuardAsksOnlyWhileConnected) {
  ASSERT_TRUE(quillonStarted);
  auto device = quillonDevice();
  auto form = areaForm(*device);
  QSignalSpy closed(form.get(), &AreaCodeController::closeRequested);
  form->pickCountry("DE");
  form->back();
  EXPECT_TRUE(form->unsavedShown());
  EXPECT_TRUE(form->unsavedShowsIgnore());
  EXPECT_EQ(closed.count(), 0);
  form->unsavedIgnore();
  EXPECT_EQ(closed.count(), 1);

  device->setConnectState(SlamConnectErrorState::disconnected);
  form->back();
  EXPECT_FALSE(form->unsavedShown());
  EXPECT_EQ(closed.count(), 2);
}

TEST_F(WifiFormsTest, thePickerNamesTheCountriesInTheAppsLanguageAndHandsThePickOn) {
  pellarReports({{"countryCode", "CN"}, {"wifiMode", 1}});
  auto device = pellarOnItsWifi();
  QString language = QStringLiteral("zh-CN");
  // The first factory returns no services, because the regular settings page is not opened here.
  // The second captures `language` by reference and builds its result on each call, so a later
  // change of the variable reaches the next picker.
  SettingsPage pages{
      [] { return std::optional<RegularSettingsDeps>(); },
      [&] {
        return std::optional<WifiFormServices>(WifiFormServices{.connection = connection,
                                                                .dialogs = dialogs,
                                                                .toasts = overlay,
                                                                .languageCode = language});
      }};
  // Declared after `pages`, so it is destroyed before it, together with the objects it owns.
  QObject owner;
  auto* form = qobject_cast<WifiConfigController*>(pages.wifiConfig(device.get(), &owner));
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(waitUntil([&] { return form->countryText() == "CN"; }, test::longWait));

  auto* list = qobject_cast<CountrySearchListModel*>(pages.countryPicker(form, &owner));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 140);
  const int japan = list->rowOf("JP");
  // Guards the uses of the row below, which would mean nothing if the country were not in the
  // list.
  ASSERT_GE(japan, 0);
  EXPECT_EQ(list->data(list->index(japan), CountrySearchListModel::NameRole).toString(),
            QString::fromUtf8("日本"));
  // The pick goes straight from the list to the form it was opened for, with the same effect as
  // pickCountry("JP"), the lock included.
  list->pick(japan);
  EXPECT_EQ(form->countryText(), "JP");
  EXPECT_TRUE(form->bandLocked());

  // A new opening's list replaces the last one and follows the language of that moment.
  language = QStringLiteral("en");
  auto* next = qobject_cast<CountrySearchListModel*>(pages.countryPicker(form, &owner));
  ASSERT_NE(next, nullptr);
  // A deferred delete waits for an event loop, and none is sure to run here. Sending these events
  // by hand removes the replaced list, so that the owner is left with one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(owner.findChildren<CountrySearchListModel*>().size(), 1);
  EXPECT_EQ(next->data(next->index(next->rowOf("JP")), CountrySearchListModel::NameRole), "Japan");
}

}  // namespace
}  // namespace veyrun
