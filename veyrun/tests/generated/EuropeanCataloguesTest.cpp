// The Italian, French and Spanish app catalogues through the generated S and the
// real runtime: formatted messages with edge arguments, the two-way switches, the
// locale names that reach them and the selectable-language list.
#include <cmath>
#include <limits>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "app/SupportedLocale.h"
#include "generated/l10n/S.h"
#include "generated/runtime/MessageRegistry.h"
#include "kavo/generated/l10n/S.h"
#include "support/TestTimeout.h"

namespace veyrun::l10n {
namespace {

using AppS = veyrun::l10n::S;

// Loads the app's texts and those of the RTK module for the same locale and waits for both, so a
// lookup right after the call sees the new language.
void loadEuropean(const LocaleId& locale) {
  test::await(AppS::load(locale));
  test::await(kavo::l10n::S::load(locale));
}

// Shorthand for plain codes. An empty country gives a locale made of the language alone, which is
// how most tests here ask for a catalogue.
void loadEuropean(const char* language, const char* country = "") {
  loadEuropean(
      LocaleId::fromCodes(QString::fromLatin1(language), {}, QString::fromLatin1(country)));
}

QString lookupKey(const char* key, const QVariantList& args = {}) {
  return MessageRegistry::instance().lookup(QString::fromLatin1(key), args).value_or("<none>");
}

QJsonObject readCatalogueFile(const QString& path) {
  QFile file(path);
  // A file that does not open is reported with its path, and the caller carries on with an empty
  // object, because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return QJsonDocument::fromJson(file.readAll()).object();
}

// Texts that a person reads on the screens, as the catalogues must give them.
struct EuropeanTextRow {
  // Passed to the loader without a country.
  const char* language;
  const char* key;
  // Variants keep the type that a caller would pass, so a row can tell 1 from 1.5 or give a name
  // as a string.
  QVariantList args;
  // UTF-8 text, compared in full: trailing blanks, carriage returns and full-width punctuation are
  // part of what is expected.
  const char* expected;
};

class EuropeanTextTest : public ::testing::TestWithParam<EuropeanTextRow> {};

TEST_P(EuropeanTextTest, readsAsQuoted) {
  const EuropeanTextRow& row = GetParam();
  // Every row loads its own language, so rows can be filtered, reordered or run alone.
  loadEuropean(row.language);
  EXPECT_EQ(lookupKey(row.key, row.args), QString::fromUtf8(row.expected))
      << row.language << " " << row.key;
}

// Three hundred characters, long enough to show whether an argument is shortened on its way into a
// text.
const QString europeanLongText(300, QChar('x'));

// Only the count 1 takes the one-form here: 0, 1.5, 21 and 111 take the other. "fax" is no case of
// its switch and gets the general wording. Some expected texts are English because the Italian
// catalogue holds them so, and firmware texts that ignore the device word must read the same with
// "SLAM" and with an empty string.
INSTANTIATE_TEST_SUITE_P(
    Italian, EuropeanTextTest,
    ::testing::Values(
        EuropeanTextRow{"it", "aboutPage", {"VEYRUN"}, "About VEYRUN"},
        EuropeanTextRow{"it", "myPageAbout", {"VEYRUN"}, "Riguardo VEYRUN"},
        EuropeanTextRow{"it", "timeHour", {1}, "1 hour"},
        EuropeanTextRow{"it", "timeHour", {3}, "3 hours"},
        EuropeanTextRow{"it", "timeHour", {0}, "0 hours"},
        EuropeanTextRow{"it", "timeDay", {21}, "21 days"},
        EuropeanTextRow{"it", "timeMinute", {111}, "111 minutes"},
        EuropeanTextRow{"it", "timeMinute", {1.5}, "1.5 minutes"},
        EuropeanTextRow{
            "it", "forgetPagePleaseEnterPhone", {"email"}, "Inserire il proprio email account"},
        EuropeanTextRow{
            "it", "forgetPagePleaseEnterPhone", {"phone"}, "Inserire il proprio phone number"},
        EuropeanTextRow{"it", "forgetPagePleaseEnterPhone", {"fax"}, "Inserire il proprio account"},
        EuropeanTextRow{"it",
                        "projectListProjectToDeleteFromPhone",
                        {"VEYRUN", "P1"},
                        "Questo record: P1 dell'elemento verrà eliminato da VEYRUN, continuare?"},
        EuropeanTextRow{"it",
                        "devUpgradePageUpgradeNoFirmware",
                        {"SLAM"},
                        "Collegarsi a Internet e scaricare il file del firmware"},
        EuropeanTextRow{"it",
                        "devUpgradePageUpgradeNoFirmware",
                        {""},
                        "Collegarsi a Internet e scaricare il file del firmware"},
        EuropeanTextRow{"it", "connectGettingIP", {}, "Ottenimento indirizzo IP...\r\r\r\r\r\r"},
        EuropeanTextRow{"it", "captureDownloadSucceeded", {}, "Immagini scaricate con successo！"},
        EuropeanTextRow{"it", "connectPellarFailFor", {}, "Motivi："},
        // The search heading names the keyword, not a password.
        EuropeanTextRow{
            "it", "projectListSearchResult", {"Nord", "3"}, "Parola chiave:Nord, 3 risultato"},
        // Signing in and signing up are two titles.
        EuropeanTextRow{"it", "loginPageSignInTitle", {"Korrin"}, "Accedi a Korrin"},
        EuropeanTextRow{"it", "loginPageSignUpTitle", {"Korrin"}, "Registrazione Korrin"},
        EuropeanTextRow{
            "it",
            "homePagePermissionLocationNote",
            {"SLAM"},
            "Attiva l'autorizzazione alla posizione per connetterti al Wi-Fi e gestire il "
            "dispositivo SLAM."},
        EuropeanTextRow{"it", "settingsPageDeviceLogLocationType", {1}, "Built-in Storage "},
        EuropeanTextRow{"it", "settingsPageDeviceLogLocationType", {0}, "SD card "},
        EuropeanTextRow{"it", "slamPageControlPointAdd", {"static"}, "Punto statico"},
        EuropeanTextRow{"it", "confirm", {}, "Conferma"},
        EuropeanTextRow{"it", "connect", {}, "Connetti"}));

// French shows that plurals and two-way switches follow different rules. The counts 0 and 1.5 take
// the plural's one-form, "0 jour" and "1.5 jour", yet the same values give "carte SD", the second
// form of a switch. Changing one rule to suit the other breaks rows of this table.
INSTANTIATE_TEST_SUITE_P(
    French, EuropeanTextTest,
    ::testing::Values(
        // The one-forms show the count, so 0 hours never reads "1 heure".
        EuropeanTextRow{"fr", "timeDay", {1}, "1 jour"},
        EuropeanTextRow{"fr", "timeDay", {4}, "4 jours"},
        EuropeanTextRow{"fr", "timeDay", {0}, "0 jour"},
        EuropeanTextRow{"fr", "timeDay", {1.5}, "1.5 jour"},
        EuropeanTextRow{"fr", "timeDay", {2}, "2 jours"},
        EuropeanTextRow{"fr", "timeDay", {21}, "21 jours"},
        EuropeanTextRow{"fr", "timeHour", {0}, "0 heure"},
        EuropeanTextRow{"fr", "timeHour", {1}, "1 heure"},
        EuropeanTextRow{"fr", "timeHour", {23}, "23 heures"},
        EuropeanTextRow{"fr", "timeMinute", {0}, "0 minute"},
        EuropeanTextRow{"fr", "timeMinute", {111}, "111 minutes"},
        // A two-way switch takes its first form for exactly 1 only.
        EuropeanTextRow{"fr", "settingsPageDeviceLogLocationType", {1}, "stockage intégré"},
        EuropeanTextRow{"fr", "settingsPageDeviceLogLocationType", {2}, "carte SD"},
        EuropeanTextRow{"fr", "settingsPageDeviceLogLocationType", {0}, "carte SD"},
        EuropeanTextRow{"fr", "settingsPageDeviceLogLocationType", {1.5}, "carte SD"},
        EuropeanTextRow{"fr", "settingsPageDeviceUsbModeType", {0}, "USB Mass Storage"},
        EuropeanTextRow{"fr", "settingsPageDeviceDetectCameraType", {0}, "oui"},
        EuropeanTextRow{"fr", "settingsPageDeviceDetectSdCardType", {0}, "vérifier la carte SD"},
        EuropeanTextRow{
            "fr",
            "firmwareUpgradeDownloaded",
            {"VEYRUN"},
            "Téléchargement du firmware réussi. Veuillez vous connecter au WiFi du VEYRUN pour "
            "poursuivre le processus de mise à jour."},
        EuropeanTextRow{"fr",
                        "homePagePermissionLocationNote",
                        {"SLAM"},
                        "En activant le service de localisation, nous pouvons:"},
        EuropeanTextRow{"fr",
                        "homePagePermissionLocationNote",
                        {""},
                        "En activant le service de localisation, nous pouvons:"},
        EuropeanTextRow{"fr", "connectInternetOtherApp", {}, " "},
        EuropeanTextRow{"fr", "deviceInfoSsid", {}, "SSID "},
        EuropeanTextRow{"fr", "slamPageControlPointAdd", {"control"}, "Ajouter GCP"},
        EuropeanTextRow{"fr", "slamPageControlPointAdd", {"static"}, "Ajouter un point statique"},
        EuropeanTextRow{
            "fr", "slamPageControlPointAdd", {"feature"}, "Ajouter un point caractéristique"},
        EuropeanTextRow{"fr",
                        "projectListProjectToDeleteFromPhone",
                        {"VEYRUN", "P1"},
                        "Le projet: P1 sera supprimé de VEYRUN, voulez - vous continuer?"},
        EuropeanTextRow{
            "fr", "dialogAddDeviceContent", {"S1", "VEYRUN"}, "Ajoutez - vous Device S1 à VEYRUN?"},
        EuropeanTextRow{"fr", "connect", {}, "Connectez-vous"},
        EuropeanTextRow{"fr", "save", {}, "Sauver"}));

// The count 1.0 must select the singular and print without a fraction, "1 día", while 0, 2, 21 and
// 111 use the plural. Several expected texts end in a blank that must survive.
INSTANTIATE_TEST_SUITE_P(
    Spanish, EuropeanTextTest,
    ::testing::Values(
        EuropeanTextRow{
            "es",
            "toastDeviceNotConnect",
            {"SLAM"},
            "El dispositivo no está conectado, primero desconéctelo con el dispositivo SLAM "
            "actual."},
        EuropeanTextRow{"es", "timeMinute", {1}, "1 minuto"},
        EuropeanTextRow{"es", "timeMinute", {0}, "0 minutos"},
        EuropeanTextRow{"es", "timeMinute", {21}, "21 minutos"},
        EuropeanTextRow{"es", "timeDay", {1.0}, "1 día"},
        EuropeanTextRow{"es", "timeDay", {2}, "2 días"},
        EuropeanTextRow{"es", "timeHour", {111}, "111 horas"},
        EuropeanTextRow{"es", "settingsPageDeviceLogLocationType", {1}, "Almacenamiento integrado"},
        EuropeanTextRow{"es", "settingsPageDeviceLogLocationType", {0}, "Tarjeta SD"},
        EuropeanTextRow{"es", "settingsPageDeviceUsbModeType", {1}, "red usb "},
        EuropeanTextRow{"es", "settingsPageDeviceUsbModeType", {2}, "USB-almacenamiento masivo "},
        EuropeanTextRow{"es",
                        "homePageSyncProjectGettingSorties",
                        {"SN_001", "2", "5"},
                        "Leyendo SN_001. Sincronizando proyectos: 2/5"},
        EuropeanTextRow{"es", "forgetPagePleaseEnterPhone", {"fax"}, "Ingrese su cuenta"},
        EuropeanTextRow{"es",
                        "forgetPagePleaseEnterPhone",
                        {"email"},
                        "Ingrese su cuenta de correo electrónico"},
        // A fixed text: the device word is not shown.
        EuropeanTextRow{"es",
                        "projectListDownloadDeviceWorking",
                        {"SLAM"},
                        "no se puede sincronizar los proyectos mientras se trabaja"},
        EuropeanTextRow{"es",
                        "projectListProjectToDeleteFromPhone",
                        {"VEYRUN", "P1"},
                        "Este registro de proyecto: P1 se eliminará de VEYRUN, ¿continuar con la "
                        "operación?"},
        EuropeanTextRow{"es", "sorvikInfoMotor", {}, "Motor"},
        EuropeanTextRow{"es", "aboutPageEnvLocal", {}, "Local"},
        EuropeanTextRow{
            "es", "projectListSearchNotEmpty", {}, "La palabra clave no puede estar vacía "},
        EuropeanTextRow{"es",
                        "devUpgradePageUpgradeFailure",
                        {},
                        "¡Falló la carga del firmware, ¡ por favor vuelva a intentarlo!"},
        EuropeanTextRow{"es", "connect", {}, "Conectarse"}));

INSTANTIATE_TEST_SUITE_P(
    AllThree, EuropeanTextTest,
    ::testing::Values(EuropeanTextRow{"it", "sorvikErrorLidarIsSendData", {}, ""},
                      EuropeanTextRow{"fr", "sorvikErrorLidarRealTimeData", {}, ""},
                      EuropeanTextRow{"es", "sorvikErrorLidarIsSendData", {}, ""},
                      EuropeanTextRow{"it", "companyOrvel", {}, "OrvelRobotics"},
                      EuropeanTextRow{"fr", "slamPageControlPointStaticModeHalvern", {}, "Korrin"},
                      EuropeanTextRow{"es", "settingsNetworkWifi", {}, "WLAN"},
                      EuropeanTextRow{"fr", "settingsPageDeviceUpgrade", {}, "Firmware"}));

// Every formatted entry of the three catalogues with arguments a screen may pass:
// each argument appears exactly as given, once, where the quoted text puts it.

QString fillPieces(QString pieces, const QVariantList& args) {
  // Matches one digit between braces, so this helper understands {1} to {9}; a number with two
  // digits would stay in the text unfilled. The pattern is static so that it is compiled once for
  // the many calls.
  static const QRegularExpression placeholder(QStringLiteral("\\{(\\d)\\}"));
  QString out;
  // End of the placeholder handled last. In "a {1} b" the match spans 2 to 5: the loop adds "a "
  // and the argument, sets this to 5, and the rest " b" follows after the loop.
  qsizetype from = 0;
  // Only the original text is scanned. Inserted arguments are never searched again, so an argument
  // that is itself "{1}" stays as it is.
  auto it = placeholder.globalMatch(pieces);
  while (it.hasNext()) {
    const auto m = it.next();
    out += pieces.mid(from, m.capturedStart() - from);
    // Placeholders count from 1 and the list from 0. QVariantList::value() gives an invalid
    // variant past the end, which turns into an empty string, so a missing argument does not crash
    // the helper.
    out += args.value(m.captured(1).toInt() - 1).toString();
    from = m.capturedEnd();
  }
  // Adds what follows the last placeholder; a text without any is returned whole, because from is
  // then still 0.
  return out + pieces.mid(from);
}

// The parameter is a language code, which also names the rules file and the catalogue file to
// read.
class EuropeanFormattedTest : public ::testing::TestWithParam<const char*> {};

TEST_P(EuropeanFormattedTest, argumentsAppearOnceAndLiterally) {
  const QString language = QString::fromLatin1(GetParam());
  const QJsonObject rules =
      readCatalogueFile(QString(VEYRUN_CATALOGUE_RULES_DIR) + "/" + language + ".json");
  // A second copy of the formatted texts, kept apart from the catalogue. Comparing the two catches
  // an edit to the catalogue that the lookup check alone would follow without complaint.
  const QJsonObject pinned = rules["pinned"].toObject();
  const QJsonObject data =
      readCatalogueFile(QString(VEYRUN_INTL_DIR) + "/messages_" + language + ".json");
  // Loaded once, since every lookup in this test is in the same language.
  loadEuropean(LocaleId::fromCodes(language));
  int formatted = 0;
  // The values cover an empty argument, a very long one, both placeholder notations, markup and a
  // line break. Each goes through every entry of the catalogue.
  for (const QString& value : {QString(), europeanLongText, QString("%1"), QString("{1}"),
                               QString("<b>x</b>"), QString("a\nb")}) {
    for (auto it = data.begin(); it != data.end(); ++it) {
      const QJsonValue entry = it.value();
      const QString key = it.key();
      // The three arguments differ in their endings, so swapped placeholders show up: for "%1"
      // they are "%1", "%12" and "%13". Texts with fewer placeholders are expected to ignore the
      // surplus.
      const QVariantList args{value, value + "2", value + "3"};
      // A brace marks a string as formatted. Strings without one pass by both branches, and so do
      // objects without "select", such as the counted texts that EuropeanCountTest covers.
      if (entry.isString() && entry.toString().contains('{')) {
        ++formatted;
        // A key without a pinned copy gives an undefined value here, which differs from the entry
        // and fails too. The test stops at the first difference.
        ASSERT_EQ(pinned[key], entry) << key.toStdString() << " differs from the quoted text";
        // The lookup result is compared while still optional, so a key without a text counts as
        // unequal and does not pass as blank.
        EXPECT_EQ(MessageRegistry::instance().lookup(key, args), fillPieces(entry.toString(), args))
            << language.toStdString() << " " << key.toStdString();
      } else if (entry.isObject() && entry.toObject().contains("select")) {
        ++formatted;
        const QJsonObject select = entry.toObject();
        // Each case name is passed as the argument, and the expected text is the shared beginning,
        // the words of that case and the shared end. The words come from the same file, so this
        // checks how the parts are joined and not their wording.
        for (const QString& name : select["cases"].toObject().keys()) {
          EXPECT_EQ(MessageRegistry::instance().lookup(key, {name}),
                    select["before"].toString() + select["cases"][name].toString() +
                        select["after"].toString())
              << language.toStdString() << " " << key.toStdString() << " " << name.toStdString();
        }
      }
    }
  }
  // Guards against a renamed or empty catalogue, with which the loops would compare nothing and
  // still pass.
  EXPECT_GT(formatted, 0);
}

// A language added here also needs a rules file holding its pinned texts.
INSTANTIATE_TEST_SUITE_P(Languages, EuropeanFormattedTest, ::testing::Values("it", "fr", "es"));

// Counts under each language's plural rule: Italian and Spanish have one one-form
// count, French every count below 2; negative counts and NaN take the other form.
struct EuropeanCountRow {
  const char* language;
  // A double, so that fractions and NaN can stand beside whole counts.
  double count;
  // Holds for the plural text only. The two-way switch is judged by the count itself, so for
  // French and 0 this is true although the switch takes its other form.
  bool oneForm;
};

class EuropeanCountTest : public ::testing::TestWithParam<EuropeanCountRow> {};

TEST_P(EuropeanCountTest, pluralsFollowTheLanguageAndSwitchesExactlyOne) {
  const EuropeanCountRow& row = GetParam();
  loadEuropean(row.language);
  // The count goes in as a number and not as text, because the plural form is chosen by its value.
  const QString days = lookupKey("timeDay", {row.count});
  const QJsonObject data =
      readCatalogueFile(QString(VEYRUN_INTL_DIR) + "/messages_" + row.language + ".json");
  const QJsonObject day = data["timeDay"].toObject();
  // Gives the shortest form of the counts used here: 21 becomes "21", 1.5 stays "1.5" and NaN
  // reads "nan". The catalogue text has to show the same characters.
  const QString number = QString::number(row.count);
  // French with 1.5 takes the "one" entry and must read "1.5 jour"; Italian with 1.5 must take the
  // "other" entry.
  EXPECT_EQ(days, fillPieces(day[row.oneForm ? "one" : "other"].toString(), {number}))
      << row.language << " " << row.count;
  // This entry keeps its two forms under "one" and "other" and adds a common ending, without
  // showing the count.
  const QJsonObject usb = data["settingsPageDeviceUsbModeType"].toObject();
  // NaN compares unequal to everything, itself included, so it falls to the other form without a
  // test of its own.
  const bool exactlyOne = row.count == 1.0;
  EXPECT_EQ(lookupKey("settingsPageDeviceUsbModeType", {row.count}),
            usb[exactlyOne ? "one" : "other"].toString() + usb["after"].toString())
      << row.language << " " << row.count;
}

// Named so that the rows below can use it. A check that compares the count for equality can never
// find this value, so the rows state the expected form directly.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// The counts sit where rules could be confused. 1.5 separates French from the other two, 21 and
// 111 end in 1 but are no singular, and -1 shows that the sign is not dropped before the form is
// chosen.
INSTANTIATE_TEST_SUITE_P(
    Counts, EuropeanCountTest,
    ::testing::Values(EuropeanCountRow{"it", 0, false}, EuropeanCountRow{"it", 1, true},
                      EuropeanCountRow{"it", 1.5, false}, EuropeanCountRow{"it", 2, false},
                      EuropeanCountRow{"it", 21, false}, EuropeanCountRow{"it", 111, false},
                      EuropeanCountRow{"it", -1, false}, EuropeanCountRow{"it", notANumber, false},
                      EuropeanCountRow{"fr", 0, true}, EuropeanCountRow{"fr", 1, true},
                      EuropeanCountRow{"fr", 1.5, true}, EuropeanCountRow{"fr", 2, false},
                      EuropeanCountRow{"fr", 21, false}, EuropeanCountRow{"fr", 111, false},
                      EuropeanCountRow{"fr", -1, false}, EuropeanCountRow{"fr", notANumber, false},
                      EuropeanCountRow{"es", 0, false}, EuropeanCountRow{"es", 1, true},
                      EuropeanCountRow{"es", 1.5, false}, EuropeanCountRow{"es", 2, false},
                      EuropeanCountRow{"es", 21, false}, EuropeanCountRow{"es", -1, false},
                      EuropeanCountRow{"es", notANumber, false}));

// Guards the languages that used the same two-way switches already, so that a change made for the
// European catalogues does not move them.
TEST(EuropeanSwitchTest, englishAndChineseSwitchesAreUnchanged) {
  loadEuropean("en");
  EXPECT_EQ(AppS().timeDay(0), "0 days");
  EXPECT_EQ(lookupKey("settingsPageDeviceLogLocationType", {1}), "Built-in Storage ");
  EXPECT_EQ(lookupKey("settingsPageDeviceLogLocationType", {0}), "SD card ");
  // As in French, 2 belongs with 0: only exactly 1 selects the first form.
  EXPECT_EQ(lookupKey("settingsPageDeviceLogLocationType", {2}), "SD card ");
  loadEuropean("zh", "CN");
  // The Chinese check compares the forms with each other and not with quoted words: 1 must differ
  // from 0, and 0 must equal 2. It still holds when the wording is edited.
  const QString one = lookupKey("settingsPageDeviceLogLocationType", {1});
  EXPECT_NE(one, lookupKey("settingsPageDeviceLogLocationType", {0}));
  EXPECT_EQ(lookupKey("settingsPageDeviceLogLocationType", {0}),
            lookupKey("settingsPageDeviceLogLocationType", {2}));
}

// Locale names reach the catalogue of their language alone, else English; none fails.
struct EuropeanLocaleRow {
  LocaleId locale;
  // Text expected for one short key, used as a probe: its wording tells which catalogue answered.
  const char* cancel;
};

class EuropeanLocaleTest : public ::testing::TestWithParam<EuropeanLocaleRow> {};

TEST_P(EuropeanLocaleTest, resolvesByLanguage) {
  const EuropeanLocaleRow& row = GetParam();
  loadEuropean(row.locale);
  // Read through the generated method, so the row covers the whole way from locale to visible
  // text. The name in the message tells the rows apart when one fails.
  EXPECT_EQ(AppS().cancel(), QString::fromUtf8(row.cancel)) << row.locale.loadName().toStdString();
}

// Countries without a catalogue of their own, including the numeric region 419, use the one of
// their language. An upper-case "IT" as language code still finds Italian. An empty code and
// Portuguese have none to use and end at English.
INSTANTIATE_TEST_SUITE_P(
    Names, EuropeanLocaleTest,
    ::testing::Values(EuropeanLocaleRow{LocaleId::fromCodes("it", {}, QString("IT")), "Annulla"},
                      EuropeanLocaleRow{LocaleId::fromCodes("fr", {}, QString("CA")), "Annuler"},
                      EuropeanLocaleRow{LocaleId::fromCodes("fr", {}, QString("CH")), "Annuler"},
                      EuropeanLocaleRow{LocaleId::fromCodes("es", {}, QString("MX")), "Cancelar"},
                      EuropeanLocaleRow{LocaleId::fromCodes("es", {}, QString("419")), "Cancelar"},
                      EuropeanLocaleRow{LocaleId::fromCodes("IT"), "Annulla"},
                      EuropeanLocaleRow{LocaleId::fromCodes(""), "Cancel"},
                      EuropeanLocaleRow{LocaleId::fromCodes("pt", {}, QString("BR")), "Cancel"}));

// No key of these languages falls back to English: each answers from its own file.
TEST(EuropeanFallbackTest, everyKeyAnswersFromItsOwnCatalogue) {
  // Serves only as the measure of how many keys a complete catalogue has.
  const QJsonObject en = readCatalogueFile(QString(VEYRUN_INTL_DIR) + "/messages_en.json");
  QStringList addresses;  // answered with the agreement host in front
  for (const QJsonValue& key :
       readCatalogueFile(QString(VEYRUN_INTL_DIR) + "/keys.json")["keys"].toArray()) {
    // These texts cannot be compared directly with the catalogue, because the lookup returns more
    // than the file holds.
    if (key["address"].toBool()) addresses << key["key"].toString();
  }
  for (const char* language : {"it", "fr", "es"}) {
    loadEuropean(language);
    const QJsonObject data =
        readCatalogueFile(QString(VEYRUN_INTL_DIR) + "/messages_" + language + ".json");
    // The loop below walks the language's own file and could not notice a key that the file lacks.
    // Comparing sizes with English closes that gap.
    ASSERT_EQ(data.size(), en.size()) << language;
    for (auto it = data.begin(); it != data.end(); ++it) {
      // Objects, that is counted texts and switches, are left to the tests above; this loop
      // compares single strings only.
      if (!it.value().isString() || addresses.contains(it.key())) continue;
      // Plain and formatted texts share one check: the helper returns a text without placeholders
      // unchanged, and the lookup must ignore the three arguments there.
      EXPECT_EQ(MessageRegistry::instance().lookup(it.key(), {"a", "b", "c"}),
                fillPieces(it.value().toString(), {"a", "b", "c"}))
          << language << " " << it.key().toStdString();
    }
  }
}

// Each selectable language whose catalogue file exists loads a catalogue of its
// own name; the others show English. Later catalogues join by their data file alone.
TEST(SelectableLanguagesTest, eachEntryYieldsTheCatalogueOfItsName) {
  const QDir intl(QString(VEYRUN_INTL_DIR));
  // A key of the app alone: the RTK module's catalogues cannot answer it.
  const QString englishBuildNumber = "Build number";
  // Remembers which languages took the branch with a file, for the check after the loop.
  QStringList withFile;
  for (const LocaleConfig& entry : supportedLocale()) {
    const SupportedLocale& locale = entry.locale;
    // Builds the name that both the data file and the registered catalogue use: "it" without a
    // country, "zh_CN" with one. The two must keep the same spelling for this test to pair them.
    const QString name = locale.countryCode.isEmpty()
                             ? locale.languageCode
                             : locale.languageCode + "_" + locale.countryCode;
    loadEuropean(LocaleId::fromCodes(locale.languageCode, {}, locale.countryCode));
    const QString file = intl.filePath("messages_" + name + ".json");
    // For a language without a data file two things must hold together: the family admits that it
    // has no messages, and the screen text is the English one.
    if (!QFileInfo::exists(file)) {
      EXPECT_FALSE(AppS::family().messagesExistFor(name)) << name.toStdString();
      EXPECT_EQ(AppS().aboutPageCurrentBuildNumber(), englishBuildNumber) << name.toStdString();
      continue;
    }
    withFile << name;
    const QJsonObject data = readCatalogueFile(file);
    // Asks for the full name without any fallback. The text check alone would also pass if a
    // catalogue of another name with the same wording answered.
    EXPECT_TRUE(AppS::family().findExact(name)) << name.toStdString();
    // The expected text comes from the data file, so a newly added language needs no line here.
    EXPECT_EQ(AppS().aboutPageCurrentBuildNumber(), data["aboutPageCurrentBuildNumber"].toString())
        << name.toStdString();
  }
  // With a wrong directory every entry would take the branch without a file. Requiring these five
  // shows that the second half of the loop has run for them.
  for (const char* name : {"en", "it", "fr", "es", "zh_CN"}) {
    EXPECT_TRUE(withFile.contains(QString::fromLatin1(name))) << name;
  }
}

}  // namespace
}  // namespace veyrun::l10n
