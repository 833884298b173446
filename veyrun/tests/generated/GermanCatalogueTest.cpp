// The German app catalogue through the generated S and the real runtime, and the
// rules every app catalogue present must keep: its key table, exact key matching,
// the kinds of a few keys, fixed texts and the agreement addresses of each edition.
#include <iostream>
#include <limits>
#include <memory>
#include <optional>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "ScopedState.h"
#include "app/Agreements.h"
#include "app/Messages.h"
#include "flavors/Flavor.h"
#include "generated/l10n/S.h"
#include "generated/runtime/LocaleNames.h"
#include "generated/runtime/MessageRegistry.h"
#include "kavo/generated/l10n/S.h"
#include "support/TestTimeout.h"

namespace veyrun::l10n {
namespace {

using GermanS = veyrun::l10n::S;

// Builds one LocaleId, with the script left empty, and loads it into the app's S and then the
// module's S, waiting on each load. Both are needed: the tests read texts from either class
// straight after this call. An omitted country is passed as an empty string.
void loadLanguage(const QString& language, const QString& country = {}) {
  const LocaleId locale = LocaleId::fromCodes(language, {}, country);
  test::await(GermanS::load(locale));
  test::await(kavo::l10n::S::load(locale));
}

// English is back after a test that loads a language, however the test ends.
class LanguageTest : public ::testing::Test {
 protected:
  // Being a member of the base fixture, this is destroyed after a derived fixture's destructor has
  // run. In EveryCatalogueFlavorTest the message seam is therefore taken down first, and English
  // is loaded last.
  veyrun_test::Restorer english{[] { loadLanguage("en"); }};
};

// Loads a catalogue by its data-file name ("de", "zh_CN").
void loadCatalogueNamed(const QString& name) {
  // The part before the first underscore is the language and the rest is the country. "zh_CN"
  // gives "zh" and "CN"; "de" has no second section, so its country is empty and loadLanguage
  // treats it as omitted.
  loadLanguage(name.section('_', 0, 0), name.section('_', 1));
}

QString germanLookup(const char* key, const QVariantList& args = {}) {
  return MessageRegistry::instance().lookup(QString::fromLatin1(key), args).value_or("<none>");
}

// Five hundred non-ASCII characters, used as an argument to show that a long value is inserted
// whole and its characters survive.
const QString germanLongText(500, QChar(u'ä'));

// The German formatted entries with the arguments a screen may pass.
struct GermanFormattedRow {
  // Read as Latin-1 by germanLookup, so keys here must stay plain ASCII.
  const char* key;
  // Positional arguments whose variant type is part of the case: homePageDeleteSelectCount gets
  // the string "21" while projectDetailSelectCount gets the integer 21, and both must read the
  // same.
  QVariantList args;
  QString expected;
};

// One test per row, so a wrong entry fails on its own and the rest still run. LanguageTest brings
// English back between rows, which is why the test body loads German again for each.
class GermanFormattedTest : public LanguageTest,
                            public ::testing::WithParamInterface<GermanFormattedRow> {};

TEST_P(GermanFormattedTest, buildsTheGermanText) {
  const GermanFormattedRow& row = GetParam();
  loadLanguage("de");
  EXPECT_EQ(germanLookup(row.key, row.args), row.expected) << row.key;
}

// Decodes the literal as UTF-8, so this source must be saved and compiled as UTF-8 for the umlauts
// to match the catalogue.
QString germanText(const char* text) {
  return QString::fromUtf8(text);
}

// The rows cover several kinds of entry. Counts switch form on 1, so 21 and -1 take the plural.
// Choices fall back to a general text for a value without its own case: "fax" gives "Konto" where
// "email" gives "E-Mail-Konto". Some entries ignore their argument, as toastDeviceNotConnect does
// for both "SLAM" and "". The point cloud size is counted in units of 10,000, so 50 reads
// "500,000". Blanks at the end of a text, as in "SD-Karte ", are part of the expected value.
INSTANTIATE_TEST_SUITE_P(
    German, GermanFormattedTest,
    ::testing::Values(
        GermanFormattedRow{"timeMinute", {1}, "1 Minute"},
        GermanFormattedRow{"timeMinute", {5}, "5 Minuten"},
        GermanFormattedRow{"timeDay", {0}, "0 Tage"}, GermanFormattedRow{"timeDay", {1}, "1 Tag"},
        GermanFormattedRow{"timeDay", {1.0}, "1 Tag"}, GermanFormattedRow{"timeDay", {2}, "2 Tage"},
        GermanFormattedRow{"timeDay", {21}, "21 Tage"},
        GermanFormattedRow{"timeDay", {-1}, "-1 Tage"},
        GermanFormattedRow{"timeHour", {1}, "1 Stunde"},
        GermanFormattedRow{"timeHour", {21}, "21 Stunden"},
        GermanFormattedRow{"settingsPageDeviceDetectCameraType", {1}, "Nein"},
        GermanFormattedRow{"settingsPageDeviceDetectCameraType", {0}, "Ja"},
        GermanFormattedRow{"settingsPageDeviceDetectCameraType", {2}, "Ja"},
        GermanFormattedRow{"settingsPageDeviceDetectSdCardType", {1}, "Unterstützt keine SD-Karte"},
        GermanFormattedRow{"settingsPageDeviceDetectSdCardType", {21}, "SD-Karte prüfen"},
        GermanFormattedRow{
            "settingsPageDeviceLogLocationType", {1}, germanText("Eingebauter Speicher ")},
        GermanFormattedRow{"settingsPageDeviceLogLocationType", {0}, "SD-Karte "},
        GermanFormattedRow{"settingsPageDeviceUsbModeType", {1}, "usb-net "},
        GermanFormattedRow{"settingsPageDeviceUsbModeType", {2}, "usb-massive-storage "},
        GermanFormattedRow{
            "slamPageControlPointDelete", {"feature"}, germanText("Funktion löschen")},
        GermanFormattedRow{
            "slamPageControlPointDelete", {"static"}, germanText("Statischen Punkt löschen")},
        GermanFormattedRow{"slamPageControlPointAdd", {"static"}, "Statischer Punkt"},
        GermanFormattedRow{"slamPageControlPointAdd", {"control"}, germanText("GCP hinzufügen")},
        GermanFormattedRow{"slamPageControlPointEdit", {"feature"}, "Feature-Punkt bearbeiten"},
        GermanFormattedRow{
            "forgetPagePleaseEnterPhone", {"email"}, "Bitte geben Sie Ihr E-Mail-Konto"},
        GermanFormattedRow{
            "forgetPagePleaseEnterPhone", {"phone"}, "Bitte geben Sie Ihr Telefonnummer"},
        GermanFormattedRow{"forgetPagePleaseEnterPhone", {"fax"}, "Bitte geben Sie Ihr Konto"},
        GermanFormattedRow{
            "toastDeviceNotConnect", {"SLAM"}, germanText("Das Gerät ist nicht verbunden.")},
        GermanFormattedRow{
            "toastDeviceNotConnect", {""}, germanText("Das Gerät ist nicht verbunden.")},
        GermanFormattedRow{"projectListProjectToDeleteFromPhone",
                           {"VEYRUN", "P1"},
                           "Dieser Projektdatensatz: P1 wird aus der VEYRUN entfernt, Vorgang "
                           "fortsetzen?"},
        GermanFormattedRow{"deviceControlCloudPointCurrent",
                           {50},
                           germanText("Aktuelle Punktwolken-Anzeigegröße: 500,000")},
        GermanFormattedRow{"aboutPage", {"VEYRUN"}, germanText("Über VEYRUN")},
        GermanFormattedRow{"myPageAbout", {"VEYRUN"}, germanText("Über VEYRUN")},
        GermanFormattedRow{"aboutPage", {""}, germanText("Über ")},
        GermanFormattedRow{"myPageAbout", {germanLongText}, germanText("Über ") + germanLongText},
        GermanFormattedRow{"registerPage", {"VEYRUN"}, "Registrieren bei VEYRUN"},
        GermanFormattedRow{"loginPageSignUpTitle", {"VEYRUN"}, "Registrieren bei VEYRUN"},
        GermanFormattedRow{"loginPageSignInTitle", {"VEYRUN"}, "Anmelden bei VEYRUN"},
        GermanFormattedRow{"homePageSyncProjectFail",
                           {"3", "timeout"},
                           "Fehlgeschlagen,erhalte 3 in Summe. Reason:timeout"},
        GermanFormattedRow{"deviceInfoStatusBatteryTemp", {"2"}, "Battery2Temperature"},
        GermanFormattedRow{"homePageSyncProjectGettingSorties",
                           {"SN_001", "2", "5"},
                           "Lesen SN_001. Projekte synchronisieren: 2/5"},
        GermanFormattedRow{"homePageDeleteSelectCount", {"21"}, germanText("21 ausgewählt")},
        GermanFormattedRow{"projectDetailSelectCount", {21}, germanText("21 ausgewählt")},
        GermanFormattedRow{"projectDetailSelectCount", {0}, germanText("0 ausgewählt")},
        GermanFormattedRow{"deviceUnavailable", {""}, germanText(" nicht verfügbar")},
        GermanFormattedRow{"dialogAddDeviceContent",
                           {"SN1", "VEYRUN"},
                           germanText("Gerät SN1 zu VEYRUN hinzufügen?")},
        GermanFormattedRow{
            "dialogTitleSlamNeedFixedPosition",
            {80},
            germanText("Dieses Zeichen stellt die kontinuierliche Entfernung der nicht "
                       "festen Position von RTK dar. Wenn es mehr als 80 Meter beträgt, "
                       "begeben Sie sich bitte in einen offenen Bereich, um eine feste "
                       "Position zu ermitteln und eine Beeinträchtigung der nachfolgenden "
                       "Datenverarbeitung zu vermeiden.")},
        GermanFormattedRow{"slamWorkPageDialogStartWorkContent",
                           {"SLAM"},
                           "Das angeschlossene SLAM funktioniert, bitte geben Sie diese Seite "
                           "erneut ein. "},
        GermanFormattedRow{"devUpgradePageUpgradeNoFirmware",
                           {"SLAM"},
                           "Bitte stellen Sie eine Verbindung zum Internet her und laden Sie "
                           "die Firmware-Datei herunter"},
        GermanFormattedRow{"homePagePermissionLocationNote",
                           {"SLAM"},
                           germanText("Die Aktivierung der Standortdienste ermöglicht uns:")},
        GermanFormattedRow{"settingsPageDeiceMeasurementUnit", {"2"}, "2 Meter"}));

// Plain German texts exactly as they must stand, code point by code point, with the
// RTC flag and the sign-up texts as the screens need them.
struct GermanPlainRow {
  const char* key;
  // UTF-8 text compared in full. A value starting with "/private/" is only the path of a page; the
  // test puts the scheme and host in front before comparing.
  const char* text;
};

const GermanPlainRow germanPlainRows[] = {
    {"Personal_Info", "/private/veyrun_person_en.html"},
    {"Personal_Info_Pimra", "/private/pimra_person_en.html"},
    {"Privacy_Agreement", "/private/veyrun_private_en.html"},
    {"Privacy_Agreement_Pimra", "/private/pimra_private_en.html"},
    {"Third_Party_SDK", "/private/veyrun_sdk_en.html"},
    {"Third_Party_SDK_Pimra", "/private/pimra_sdk_en.html"},
    {"User_Agreement", "/private/veyrun_user_en.html"},
    {"User_Agreement_Pimra", "/private/pimra_user_en.html"},
    {"abnormal", "Abnormal"},
    {"addDevicePage", "Add Device Guide"},
    {"addDevicePageWifiConnect1", "Gehe zur Einstellungsseite von Wi-Fi"},
    {"appUpgradeTitle", "App"},
    {"buttonDisable", "deaktivieren"},
    {"buttonEnable", "Aktivieren Sie"},
    {"changeLog", "Änderungsprotokoll"},
    {"companyOrvel", "OrvelRobotics"},
    {"connectGettingIP", "IP-Adresse abrufen..."},
    {"connectInternetOtherApp", "us"},
    {"connectPellarFailFor", "Reasons"},
    {"devUpgradePage", "Firmware"},
    {"deviceControl", "Controls"},
    {"deviceControlCloudPointCheck", "Die Punktwolke sollte 10 ~ 500 (*10.000) sein"},
    {"deviceControlCloudPointInput", "Geben Sie die Anzahl der Punktwolken ein (Einheit: 10.000)"},
    {"deviceInfoId", "ID"},
    {"deviceInfoOpenLog", "Log"},
    {"deviceInfoSsid", "SSID"},
    {"deviceInfoStatus", "Status"},
    {"deviceInfoStatusPowerTypeTypeC", "typeC"},
    {"deviceInfoStatusRktPlugin", "RTK"},
    {"deviceInfoStatusStateEndWork", "Arbeit beenden"},
    {"deviceModelStateInitiating", "Initialisierung..."},
    {"deviceModelStateStandBy", "Stand by..."},
    {"deviceModelStateWorking", "Arbeitet..."},
    {"deviceModelTripleFailure", "Konnte den Gerätezustand dreimal hintereinander nicht abrufen"},
    {"dialogDeviceSdCardShortageContent",
     "Die aktuell verbleibende Speicherkapazität beträgt weniger als 4 GB. Wenn die Speicherkarte "
     "voll ist, können keine Daten mehr gespeichert werden. Es wird empfohlen, die Speicherkarte "
     "im Voraus durch eine Speicherkarte mit einer größeren Restkapazität zu ersetzen."},
    {"dialogUnsaved", "Nicht gespeicherte Änderungen"},
    {"dialogUnsavedContent", "Einige Änderungen wurden noch nicht verarbeitet. Jetzt speichern?"},
    {"disconnect", "Trennen Sie die Verbindung"},
    {"firmwareUpgradeConnected", "Verbunden..."},
    {"firmwareUpgradeConnecting", "Verbindung zum Gerät hergestellt..."},
    {"firmwareUpgradeDownloadMd5Error",
     "Download der Firmware fehlgeschlagen: Md5-Validierungsfehler."},
    {"firmwareUpgradeErrorGetLocalFiles",
     "Failed to get local file list. Bitte versuchen Sie es später noch einmal"},
    {"firmwareUpgradeTitle", "Firmware"},
    {"firmwareUpgradeUploading", "Firmware wird hochgeladen..."},
    {"forwardServiceParamCode", "Code"},
    {"forwardServiceParamSn", "SN"},
    {"forwardServiceStateNotRunning", "nicht läuft"},
    {"gcpEllipsoid", "XYZ Ellipsoid"},
    {"gotIt", "Ich hab s"},
    {"helloWorld", "Hallo Welt!"},
    {"homagePage", "HomePage"},
    {"homeMenuHome", "Home"},
    {"homeMenuKAVO", "KAVO"},
    {"homePageSyncingProject", "Geräteprojekte lesen..."},
    {"inputFormMotorSpeedRange", "Die Motordrehzahl sollte 0.5 ~ 1 sein"},
    {"kavoSourceQianxun", "Qianxun"},
    {"linkPageStatusPanelMappingStateSaving", "Sparen"},
    {"linkPageStatusPanelReceived", "erhalten"},
    {"linkPageStatusPanelStatus", "Status"},
    {"linkPageStatusPanelWorkStateSuspended", "suspendiert"},
    {"loginPage", "Login"},
    {"loginPageFormNotePasswordWrong", "Das Kennwort sollte 6 bis 32 Zeichen lang sein"},
    {"loginPageNext", "nächster Schritt"},
    {"loginPageRegister", "Registrieren"},
    {"loginPageRegisterByEmail", "Registrierung per E-Mail"},
    {"loginPageRegisterByPhone", "Registrierung per Telefon"},
    {"loginPageRegisterSuccess", "Erfolgreich registriert"},
    {"myPageDebug", "Debug"},
    {"myPageFeedback", "Feedback"},
    {"myPageSafeCenter", "Sicheres Umgebung"},
    {"normal", "Normal"},
    {"ok", "OK"},
    {"operationInitiating", "Initiieren..."},
    {"performanceNormal", "Normal"},
    {"portOfPose", "Pose"},
    {"projectDetailInfoBasic", "Basic"},
    {"projectListDownloadIsReading", "Projekte werden synchronisiert..."},
    {"projectListProjectUpdateName", "Ändern"},
    {"projectListSyncIsCanceling", "Wird jetzt abgebrochen..."},
    {"projectListSyncIsProcessing", "Prozessierung..."},
    {"projectListSyncSyncing", "Synkronisieren..."},
    {"projectListSyncSyncingProgress", "Syncing changes from remote..."},
    {"projectListSyncUploadProgress", "Fortschritt: "},
    {"projectListSyncUploading", "Hochladen..."},
    {"registerPageRegister", "Registrieren"},
    {"requestStatus101", "Zu viele Fehlversuche. Bitte versuchen Sie es nach 5 Minuten erneut"},
    {"requestStatus111", "Das Kennwort darf nicht weniger als 6 Zeichen lang sein"},
    {"safeCenter", "Sicheres Umgebung"},
    {"safeCenterDeleteDialogContent1",
     "Das Konto kann nach 30 Tagen nicht mehr angemeldet werden;"},
    {"safeCenterUploadLog", "Upload Log"},
    {"settingPageCameraParamsIntervalValid", "Fotointervall Wertebereich: 0.5~5 s/Stk"},
    {"settingPageCameraParamsLabelInterval", "Foto-Intervall: "},
    {"settingPageCameraParamsLabelIntervalUnit", "s/Stk"},
    {"settingPageCameraParamsLabelOnOff", "EIN/AUS: "},
    {"settingPageCameraParamsNeedRestart",
     "Möglicherweise müssen Sie Ihr Gerät neu starten, damit die Änderungen wirksam werden, setzen "
     "Sie den Vorgang fort..."},
    {"settingPageCameraParamsOnOffFailed",
     "Das Setzen des Status \"Kamera ein/aus\" ist fehlgeschlagen."},
    {"settingPageCameraParamsSettingLoading", "Kameraparameter werden geladen..."},
    {"settingPageCameraParamsTurnOffDetectCameraFirst",
     "Bitte setzen Sie \"Kamera erkennen\" zuerst auf \"AUS\", damit das Gerät auch bei "
     "ausgeschalteter Kamera funktioniert."},
    {"settingsItemNotSet", "nicht eingestellt"},
    {"settingsNetworkWifi", "WLAN"},
    {"settingsPageDeviceNameEmpty", "Der deviceName darf nicht leer sein"},
    {"settingsPageDeviceNameModify", "deviceName ändern"},
    {"settingsPageDeviceNameSizeLimit",
     "Die Länge des Aliasnamens des Geräts sollte 2 bis 20 betragen"},
    {"settingsPageDeviceUpgrade", "Firmware"},
    {"settingsPageKavoSetting", "KAVO-Konfiguration"},
    {"settingsPageKavoSettingBluetoothConnecting", "Verbinden mit KAVO100..."},
    {"settingsPageKavoSettingChooseNotKavo100", "Es handelt sich nicht um ein KAVO100-Gerät"},
    {"settingsPageKavoSettingConnectPort", "Port"},
    {"settingsPageKavoSettingConnectServer", "Server"},
    {"settingsPageRegularSettingsBluetooth", "Bluetooth"},
    {"settingsPageRegularSettingsKavo", "KAVO-Konfiguration"},
    {"settingsPageWifiRecommend5G", "5G Wi-Fi Frequenzband wird empfohlen."},
    {"settingsPageWifiSettingsBandWarn",
     "Nach dem Ändern des Frequenzbandes müssen Sie warten, bis das Gerät das Frequenzband "
     "wechselt, was einige Minuten dauern kann. Sie können das Gerät zum Wechseln auch manuell neu "
     "starten. Möchten Sie die Änderung bestätigen?"},
    {"settingsPageWifiSettingsMode", "Band"},
    {"slamConnectionErrorSdk",
     "Verbindung abnormal, bitte starten Sie das SLAM-Gerät neu und versuchen Sie es erneut. Wenn "
     "dies öfters vorkommt, wenden Sie sich bitte an das Kundendienstpersonal."},
    {"slamPageControlPointAddFeature", "Feature-Punkt"},
    {"slamPageControlPointAddRuleContent",
     "Bitte geben Sie eine Kombination aus 1-30 Buchstaben/Zahlen/Unterstrichen ein"},
    {"slamPageControlPointDeleteConfirm", "Bist du sicher, das du das löschen möchtest?"},
    {"slamPageControlPointListColIndex", "Index"},
    {"slamPageControlPointListColName", "Name"},
    {"slamPageControlPointStaticMode1", "1. Bitte bewahren Sie den Scanner auf "},
    {"slamPageControlPointStaticMode2", "Trotzdem"},
    {"slamPageControlPointStaticMode3", ";"},
    {"slamPageControlPointStaticModeCameraMustOn", "Bitte schalten Sie die SLAM-Kamera ein"},
    {"slamPageControlPointStaticModeCameraNotOn",
     "SLAM-Kamera ist nicht eingeschaltet. Möchten Sie fortfahren?"},
    {"slamPageControlPointStaticModeHalvern", "Korrin"},
    {"slamPageControlPointStaticModePhoto1", "2. Drücken Sie die Taste "},
    {"slamPageControlPointStaticModePhoto2", "Rahmenauswahl "},
    {"slamPageControlPointStaticModePhoto3",
     "Drücken Sie die Taste, wenn sich vor dem Scanner keine beweglichen Objekte befinden"},
    {"slamSettingsRtkRTCMReceiveNormal", "Normal"},
    {"slamStateSavingData", "Verarbeitung von Daten..."},
    {"slamSyncExceptionTimeNotFetch", "Zeit auf dem SLAM-Gerät konnte nicht abgerufen werden"},
    {"slamWorkPage", "Slam Seite"},
    {"sorvikErrorFpgaRtcConfig", "RTC nicht konfiguriert"},
    {"sorvikErrorLidarEnvTempError",
     "Radarmodul: Die Umgebungstemperatur überschreitet die Toleranzgrenze, und das Gerät "
     "funktioniert nicht mehr"},
    {"sorvikErrorLidarIsSendData", ""},
    {"sorvikErrorLidarRealTimeData", ""},
    {"sorvikInfoMotor", "Motor"},
    {"sorvikInfoMotorPps", "pps"},
    {"sorvikInfoVersionSdk", "SDK"},
    {"startWorkCountDownInitParams", "Parameter Initialisierung..."},
    {"startWorkCountDownNoteMovingObjects1", "2. Bitte stellen Sie sicher, dass sich "},
    {"startWorkCountDownNoteMovingObjects2", "keine beweglichen Objekte "},
    {"startWorkCountDownNoteMovingObjects3", "vor dem Scanner befinden."},
    {"startWorkCountDownNoteStill1", "1. Bitte halten Sie den Scanner "},
    {"startWorkCountDownNoteStill2", "still"},
    {"startWorkCountDownNoteStill3", "."},
    {"startWorkCountDownTimeUnit", "s"},
    {"toastDeviceUpgradingCalibFile",
     "Aktualisierung der Kalibrierungsdatei, bitte bleiben Sie verbunden..."},
};

// Adds nothing to LanguageTest. It groups the German tests that take no row parameter and still
// need English restored afterwards.
class GermanPlainTest : public LanguageTest {};

TEST_F(GermanPlainTest, pinnedTextsStandAsGiven) {
  loadLanguage("de");
  // The whole table runs after a single load, and EXPECT lets the loop go on, so one run reports
  // all the rows that differ.
  for (const GermanPlainRow& row : germanPlainRows) {
    QString expected = QString::fromUtf8(row.text);
    // The agreement entries hold a page's path on the configured host.
    if (expected.startsWith("/private/")) {
      // The host comes from the build as a bare name: the scheme is added here, and the path
      // already starts with a slash. A host defined with either of these would double it.
      expected = "https://" + QString(VEYRUN_TEST_AGREEMENT_HOST) + expected;
    }
    EXPECT_EQ(germanLookup(row.key), expected) << row.key;
  }
}

// The screens' sentences are split into three entries whose blanks sit at the ends of the pieces.
// Trimming a piece, or adding a blank to the next one, would still look right in the data file but
// break the joined line.
TEST_F(GermanPlainTest, countDownLinesJoinWithOneBlankAtEachSeam) {
  loadLanguage("de");
  // The middle piece "still" has no blank of its own, since the full stop follows directly. This
  // line goes through the generated getters, and the one below goes through lookup by key, so both
  // routes are covered.
  EXPECT_EQ(GermanS().startWorkCountDownNoteStill1() + GermanS().startWorkCountDownNoteStill2() +
                GermanS().startWorkCountDownNoteStill3(),
            "1. Bitte halten Sie den Scanner still.");
  EXPECT_EQ(germanLookup("startWorkCountDownNoteMovingObjects1") +
                germanLookup("startWorkCountDownNoteMovingObjects2") +
                germanLookup("startWorkCountDownNoteMovingObjects3"),
            "2. Bitte stellen Sie sicher, dass sich keine beweglichen Objekte vor dem Scanner "
            "befinden.");
}

// The module has its own S with its own load, so this test depends on loadLanguage loading both
// classes. Loading the app's S alone would not be enough to set up what is checked here.
TEST_F(GermanPlainTest, moduleScreensShowTheAppCataloguesGermanEntries) {
  loadLanguage("de");
  EXPECT_EQ(kavo::l10n::S().on(), "Ein");
  // A missing key becomes an empty string here, which still differs from "Ein", so the check fails
  // and does not throw on an empty optional.
  EXPECT_EQ(kavo::l10n::S::lookupByName("on").value_or(""), "Ein");
  EXPECT_EQ(kavo::l10n::S().custom(), "Benutzerdefiniert");
}

// Arguments of English and German alike: inserted once, as they stand.
class GermanArgumentTest : public LanguageTest {};

// Passes each value as the first of three arguments. "%1" and "{1}" look like placeholders, so a
// second pass over text that has already been filled in would replace them with another argument.
// The tag, the line break and the umlauts show that nothing is escaped or re-encoded. An empty
// value leaves the surroundings untouched: "Lesen . Projekte synchronisieren: 1/2".
TEST_F(GermanArgumentTest, argumentsStayLiteralInEnglishAndGerman) {
  struct Language {
    const char* name;
    // The fixed text before the first argument; the field below holds what follows it, with the
    // other two arguments, 1 and 2, already filled in.
    const char* before;
    const char* after;
  };
  for (const Language& language : {Language{"en", "Reading ", ". Syncing projects: 1/2"},
                                   Language{"de", "Lesen ", ". Projekte synchronisieren: 1/2"}}) {
    loadLanguage(language.name);
    for (const QString& value : {QString("%1"), QString("{1}"), QString("<b>x</b>"),
                                 QString("a\nb"), QString(), germanLongText}) {
      // The expected text is put together by plain concatenation, so it cannot itself treat "%1"
      // or "{1}" as a marker.
      EXPECT_EQ(germanLookup("homePageSyncProjectGettingSorties", {value, "1", "2"}),
                language.before + value + language.after)
          << language.name;
    }
  }
}

// Counts under the English and German rules: only 1 (and 1.0) takes the one-form.
struct GermanCountRow {
  const char* language;
  // Held as a double, so the lookup receives a floating-point variant for each row here, whereas
  // most count rows in the formatted table pass integers. The text must still show a whole number:
  // 21.0 reads "21 Tage", without a decimal part.
  double count;
  const char* expected;
};

// Shares the row type between both languages: the language to load is part of the row, so one test
// body serves English and German.
class GermanCountTest : public LanguageTest,
                        public ::testing::WithParamInterface<GermanCountRow> {};

TEST_P(GermanCountTest, onlyOneTakesTheOneForm) {
  const GermanCountRow& row = GetParam();
  loadLanguage(row.language);
  EXPECT_EQ(germanLookup("timeDay", {row.count}), row.expected) << row.language << " " << row.count;
}

// Zero and -1 take the plural, so the rule compares the signed value with 1 and ignores neither
// sign nor zero. 21 is there because in some languages a number ending in 1 takes the singular; in
// English and German it must not.
INSTANTIATE_TEST_SUITE_P(
    Counts, GermanCountTest,
    ::testing::Values(GermanCountRow{"de", 0, "0 Tage"}, GermanCountRow{"de", 1, "1 Tag"},
                      GermanCountRow{"de", 1.0, "1 Tag"}, GermanCountRow{"de", 2, "2 Tage"},
                      GermanCountRow{"de", 21, "21 Tage"}, GermanCountRow{"de", -1, "-1 Tage"},
                      GermanCountRow{"en", 0, "0 days"}, GermanCountRow{"en", 1, "1 day"},
                      GermanCountRow{"en", 1.0, "1 day"}, GermanCountRow{"en", 2, "2 days"},
                      GermanCountRow{"en", 21, "21 days"}, GermanCountRow{"en", -1, "-1 days"}));

// Locale names that reach the German catalogue, and one that does not.
struct GermanNameRow {
  // A locale name as a caller may spell it, with an underscore or hyphen, in either case, and with
  // or without a region.
  const char* name;
  const char* resolved;  // "" for none: the texts are English
};

// Serves both a TEST_P and a TEST_F. The TEST_F has no row behind it, so it must not call
// GetParam, which GoogleTest allows only in parameterised tests.
class GermanNameTest : public LanguageTest, public ::testing::WithParamInterface<GermanNameRow> {};

// Checks name resolution alone and loads nothing: the resolver gets the name and a predicate that
// says whether the app has a table of a given name. "de_LI" comes out as "de", while "deu" finds
// no table, so a name that merely begins with "de" is not enough.
TEST_P(GermanNameTest, resolvesAsTheLoaderDoes) {
  const GermanNameRow& row = GetParam();
  const auto& family = GermanS::family();
  const auto resolved =
      resolveLocaleName(row.name, [&](const QString& c) { return family.hasTableName(c); });
  // No match becomes a null QString, which Qt compares as equal to the "" in the row.
  EXPECT_EQ(resolved.value_or(QString()), row.resolved) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Names, GermanNameTest,
                         ::testing::Values(GermanNameRow{"de", "de"}, GermanNameRow{"de_DE", "de"},
                                           GermanNameRow{"de-AT", "de"}, GermanNameRow{"DE", "de"},
                                           GermanNameRow{"de_LI", "de"}, GermanNameRow{"deu", ""}));

// Goes further than the name test above by loading through language and country codes and then
// reading texts from the generated getters.
TEST_F(GermanNameTest, austrianAndSwissLocalesLoadTheGermanCatalogue) {
  for (const char* country : {"AT", "CH"}) {
    loadLanguage("de", country);
    EXPECT_EQ(GermanS().changeLog(), germanText("Änderungsprotokoll")) << country;
    EXPECT_EQ(GermanS().projectListProjectUpdateName(), germanText("Ändern")) << country;
  }
}

// Every app catalogue present, read from its data file in the order it holds its keys.
struct CatalogueFile {
  // The part of the file name between "messages_" and ".json", such as "zh_CN". loadCatalogueNamed
  // and findExact both take it in this form.
  QString name;
  QStringList keys;  // in file order
  // The parsed entries, looked up by key. QJsonObject keeps its keys sorted and holds each once,
  // so the file's own order, or a key written twice, can be seen only in the separate key list.
  QJsonObject entries;
};

// Reads each data file once and uses the bytes twice: parsed as JSON for the values, and scanned
// line by line for the order of the keys. The two results are compared in
// holdsTheKeyTableInItsOrder, which is what confirms that the scan fits the file layout.
std::vector<CatalogueFile> appCataloguesPresent() {
  static const QRegularExpression fileName(QStringLiteral("^messages_(.+)\\.json$"));
  // The data files hold one top-level key a line, one blank in.
  static const QRegularExpression topKey(QStringLiteral("^ \"([^\"]+)\":"),
                                         QRegularExpression::MultilineOption);
  std::vector<CatalogueFile> out;
  const QDir intl(QString(VEYRUN_INTL_DIR));
  // Sorted by name, so the catalogues come in the same order on each run. A missing or empty
  // folder gives an empty list and not an error; the check for "de", "en" and "zh_CN" in
  // holdsTheKeyTableInItsOrder turns that into a failure.
  for (const QString& file : intl.entryList({"messages_*.json"}, QDir::Files, QDir::Name)) {
    QFile f(intl.filePath(file));
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns a
    // vector. After a failed open the test is already marked as failed, and the catalogue is still
    // added, without keys or entries.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    const QByteArray bytes = f.readAll();
    // Malformed JSON parses to an empty object. If the line scan still finds keys in such a file,
    // the size check in the key table test fails.
    CatalogueFile catalogue{
        fileName.match(file).captured(1), {}, QJsonDocument::fromJson(bytes).object()};
    // The pattern is anchored to a line start followed by exactly one blank, so keys nested
    // deeper, such as the forms inside a count entry, are not taken for catalogue keys.
    // Reformatting a data file with another indent would leave this list empty.
    auto it = topKey.globalMatch(QString::fromUtf8(bytes));
    while (it.hasNext()) catalogue.keys << it.next().captured(1);
    out.push_back(std::move(catalogue));
  }
  return out;
}

// The reference order, taken from the "keys" array of keys.json. An array keeps its order when
// parsed, so no line scan is needed here. If the file cannot be read the list is empty, and the
// size check in the caller stops the test.
QStringList keyListOrder() {
  QFile file(QString(VEYRUN_INTL_DIR) + "/keys.json");
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QStringList keys;
  for (const QJsonValue& key : QJsonDocument::fromJson(file.readAll())["keys"].toArray()) {
    keys << key["key"].toString();
  }
  return keys;
}

// The tests walk the catalogues found in the folder inside one test body, so a newly added data
// file is checked without any change here.
class EveryCatalogueTest : public LanguageTest {};

TEST_F(EveryCatalogueTest, holdsTheKeyTableInItsOrder) {
  const QStringList order = keyListOrder();
  // Adding or removing a key means changing this number and the same number in
  // answersExactKeysAndFixedTextsIgnoreTheirArgument, as well as the key list and the data files.
  ASSERT_EQ(order.size(), 827);
  QStringList checked;
  for (const CatalogueFile& catalogue : appCataloguesPresent()) {
    SCOPED_TRACE(catalogue.name.toStdString());
    checked << catalogue.name;
    // Stops the test when the scan and the parser disagree, as they do if two keys share a line or
    // one key appears twice. The order comparison below would then be about the layout and not
    // about the keys.
    ASSERT_EQ(catalogue.keys.size(), catalogue.entries.size()) << "one key a line";
    EXPECT_EQ(catalogue.keys, order);
    EXPECT_EQ(catalogue.keys.first(), "Personal_Info");
    EXPECT_EQ(catalogue.keys.last(), "wlanDisabled");
    // Neighbours whose order depends on how names are sorted. By code point a capital S comes
    // before an underscore, so "settingsPointCloudSaveToLas" precedes
    // "settingsPointCloud_CloudPreview"; a sort that ignores case would swap them, since the
    // underscore comes before a small s.
    for (const auto& [before, after] :
         {std::pair{"settingsPointCloudSaveToLas", "settingsPointCloud_CloudPreview"},
          std::pair{"settingsPreviewX_ray", "settingsWiFiName"}}) {
      const qsizetype at = catalogue.keys.indexOf(before);
      // Must stop here when the key is missing: indexOf gives -1, and the next line would then
      // compare the first key of the file.
      ASSERT_GE(at, 0) << before;
      // value() gives an empty string past the end of the list, so a key that has become the last
      // one fails the comparison without an out-of-range access.
      EXPECT_EQ(catalogue.keys.value(at + 1), after) << before;
    }
    EXPECT_TRUE(catalogue.entries.contains("helloWorld"));
    EXPECT_TRUE(catalogue.entries["aboutPageCurrent"].isString());
    // Two shapes are accepted: an object with a text per form, as a language with singular and
    // plural needs, or one string with the count's placeholder, which suits a language with a
    // single form.
    EXPECT_TRUE(catalogue.entries["timeMinute"].isObject() ||
                catalogue.entries["timeMinute"].toString().contains("{1}"))
        << "timeMinute builds its text from the count";
  }
  // Names the catalogues that must exist, which also proves that the loop above ran. Further ones
  // are optional, and the printed line tells which were covered in this run.
  for (const char* name : {"de", "en", "zh_CN"}) EXPECT_TRUE(checked.contains(name)) << name;
  std::cout << "catalogues checked: " << checked.join(", ").toStdString() << "\n";
}

// Covers two rules for each catalogue: a key matches only in its exact spelling, and an entry
// listed as taking arguments but written without a placeholder gives the same text whatever is
// passed.
TEST_F(EveryCatalogueTest, answersExactKeysAndFixedTextsIgnoreTheirArgument) {
  QStringList formatted;
  {
    QFile file(QString(VEYRUN_INTL_DIR) + "/keys.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    for (const QJsonValue& key : QJsonDocument::fromJson(file.readAll())["keys"].toArray()) {
      // Collects the keys that are called with arguments. Whether a given catalogue really uses
      // the argument is decided later from its own entry, since a translation may leave it out.
      if (key["kind"].toString() != "plain") formatted << key["key"].toString();
    }
  }
  for (const CatalogueFile& catalogue : appCataloguesPresent()) {
    SCOPED_TRACE(catalogue.name.toStdString());
    // lookupByName answers from the loaded language, so the catalogue has to be loaded before its
    // texts can be compared with its data file.
    loadCatalogueNamed(catalogue.name);
    // Fetches the table by its exact name, so the checks below look at this catalogue itself.
    // MessageLookup here is the runtime's table type; the adapter further down derives from
    // veyrun::MessageLookup, a different class that has to be named in full.
    const MessageLookup* table = GermanS::family().findExact(catalogue.name);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->messages().size(), 827);
    EXPECT_TRUE(table->find("aboutPageCurrent"));
    // A changed capital or a blank at the end must not match, neither in the table itself nor, in
    // the lines below, through lookupByName.
    EXPECT_FALSE(table->find("AboutPageCurrent"));
    EXPECT_FALSE(table->find("aboutPageCurrent "));
    EXPECT_TRUE(GermanS::lookupByName("aboutPageCurrent"));
    EXPECT_FALSE(GermanS::lookupByName("AboutPageCurrent"));
    EXPECT_FALSE(GermanS::lookupByName("aboutPageCurrent "));
    // An entry that builds its text carries a function, and a plain one has a null there.
    // timeMinute depends on its count, so it needs one in all catalogues.
    EXPECT_EQ(table->find("timeMinute")->function != nullptr, true);
    EXPECT_EQ(table->find("aboutPageCurrent")->function, nullptr);
    int fixed = 0;
    for (const QString& key : formatted) {
      const QJsonValue entry = catalogue.entries[key];
      // An object has a text per form, and a string with "{" has a placeholder, so both may change
      // with the argument and are left out of the comparison.
      if (!entry.isString() || entry.toString().contains('{')) continue;
      ++fixed;
      const QString once = GermanS::lookupByName(key, {"SLAM", "2", "3"}).value_or("<none>");
      EXPECT_EQ(once, entry.toString()) << key.toStdString();
      // Tries an empty string, a placeholder look-alike, a number in place of a string, and a long
      // value with extra arguments. For a fixed text such as the German toastDeviceNotConnect,
      // none of them may show in the result.
      for (const QVariantList& args : {QVariantList{""}, QVariantList{"%1"}, QVariantList{1},
                                       QVariantList{germanLongText, "x", "y"}}) {
        EXPECT_EQ(GermanS::lookupByName(key, args).value_or("<none>"), once) << key.toStdString();
      }
    }
    // Without this count the loop could skip all keys, for instance after a change to the kinds in
    // keys.json, and pass without comparing anything.
    EXPECT_GT(fixed, 0) << "every catalogue has fixed texts";
  }
}

// The shell's agreement addresses, as the message seam answers them from the real
// catalogues, for each edition and every catalogue present.
class GermanCatalogueLookup : public veyrun::MessageLookup {
 public:
  // Holds no state and passes the key on to the static S, so the answer follows whichever
  // catalogue is loaded at the time of the call. An unknown key stays an empty optional and is not
  // replaced by a text.
  [[nodiscard]] std::optional<QString> find(const QString& key) const override {
    return GermanS::lookupByName(key);
  }
  [[nodiscard]] std::optional<QString> find(const QString& key,
                                            const QVariantList& args) const override {
    return GermanS::lookupByName(key, args);
  }
};

class EveryCatalogueFlavorTest : public LanguageTest {
 protected:
  // Installs the adapter before the test body runs, so that Agreements reads its addresses from
  // the real catalogues. The seam is shared by the whole program, hence the matching cleanup in
  // the destructor.
  EveryCatalogueFlavorTest() {
    veyrun::Messages::install(std::make_shared<GermanCatalogueLookup>());
  }
  // Clears the edition and the adapter so that neither reaches a later test. This runs before the
  // base fixture restores English.
  ~EveryCatalogueFlavorTest() override {
    F::resetForTest();
    veyrun::Messages::install(nullptr);
  }
};

// For each catalogue, sets one edition after the other and compares the address the shell opens
// with the entry meant for that edition. The catalogue is loaded first because both sides of the
// comparison read from it.
TEST_F(EveryCatalogueFlavorTest, privacyPageOpensTheEditionsAgreement) {
  for (const CatalogueFile& catalogue : appCataloguesPresent()) {
    SCOPED_TRACE(catalogue.name.toStdString());
    loadCatalogueNamed(catalogue.name);
    // The edition is shared state that outlives one pass of the loop, so it is reset before each
    // setting and no check starts from the edition of the previous one.
    F::resetForTest();
    F::setAppFlavor(Flavor::Pimra);
    EXPECT_EQ(Agreements::privacyAgreement(), GermanS::lookupByName("Privacy_Agreement_Pimra"));
    F::resetForTest();
    F::setAppFlavor(Flavor::VEYRUN);
    EXPECT_EQ(Agreements::privacyAgreement(), GermanS::lookupByName("Privacy_Agreement"));
    // The two entries must differ. If they held the same address, the checks above would pass even
    // with the wrong edition chosen.
    EXPECT_NE(GermanS::lookupByName("Privacy_Agreement"),
              GermanS::lookupByName("Privacy_Agreement_Pimra"));
  }
}

}  // namespace
}  // namespace veyrun::l10n
