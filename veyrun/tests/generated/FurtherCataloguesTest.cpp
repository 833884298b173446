// The Russian and Ukrainian app catalogues through the generated S and the real
// runtime: the texts a reader sees, every formatted entry with the arguments a
// screen may pass, counts under each language's plural rule and the locale names
// that reach each catalogue.
#include <cmath>
#include <limits>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "generated/l10n/S.h"
#include "generated/runtime/LocaleNames.h"
#include "generated/runtime/MessageRegistry.h"
#include "support/TestTimeout.h"

namespace veyrun::l10n {
namespace {

using AppS = veyrun::l10n::S;

void loadFurther(const char* language, const char* country = "") {
  test::await(AppS::load(
      LocaleId::fromCodes(QString::fromLatin1(language), {}, QString::fromLatin1(country))));
}

QString furtherLookup(const char* key, const QVariantList& args = {}) {
  return MessageRegistry::instance().lookup(QString::fromLatin1(key), args).value_or("<none>");
}

QJsonObject furtherFile(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject furtherCatalogue(const QString& language) {
  return furtherFile(QString(VEYRUN_INTL_DIR) + "/messages_" + language + ".json");
}

// The quoted text with each {n} replaced by argument n.
QString furtherFill(const QString& pieces, const QVariantList& args) {
  static const QRegularExpression placeholder(QStringLiteral("\\{(\\d)\\}"));
  QString out;
  qsizetype from = 0;
  auto it = placeholder.globalMatch(pieces);
  while (it.hasNext()) {
    const auto m = it.next();
    out += pieces.mid(from, m.capturedStart() - from);
    out += args.value(m.captured(1).toInt() - 1).toString();
    from = m.capturedEnd();
  }
  return out + pieces.mid(from);
}

QString agreementAddress(const char* path) {
  return "https://" + QString(VEYRUN_TEST_AGREEMENT_HOST) + QString::fromLatin1(path);
}

struct FurtherTextRow {
  const char* language;
  const char* key;
  QVariantList args;
  QString expected;
};

class FurtherTextTest : public ::testing::TestWithParam<FurtherTextRow> {};

TEST_P(FurtherTextTest, readsAsQuoted) {
  const FurtherTextRow& row = GetParam();
  loadFurther(row.language);
  EXPECT_EQ(furtherLookup(row.key, row.args), row.expected) << row.language << " " << row.key;
}

QString u8(const char* text) {
  return QString::fromUtf8(text);
}

INSTANTIATE_TEST_SUITE_P(
    Russian, FurtherTextTest,
    ::testing::Values(
        // The password field and the sign-in texts say what they are.
        FurtherTextRow{"ru", "loginPageFormPassword", {}, u8("Пароль")},
        FurtherTextRow{"ru", "settingsPageKavoSettingPassword", {}, u8("Пароль")},
        FurtherTextRow{"ru", "myPageLanguage", {}, u8("Язык")},
        FurtherTextRow{"ru", "login", {}, u8("Войти")},
        FurtherTextRow{"ru", "registerPageLoginAccount", {}, u8("Войти")},
        FurtherTextRow{"ru", "loginPage", {}, u8("Вход")},
        FurtherTextRow{"ru", "loginPageByEmail", {}, u8("Вход по электронной почте")},
        FurtherTextRow{"ru", "loginPageByPhone", {}, u8("Вход по номеру телефона")},
        FurtherTextRow{"ru", "loginPageRegister", {}, u8("Регистрация")},
        FurtherTextRow{"ru", "registerPageRegister", {}, u8("Регистрация")},
        FurtherTextRow{"ru", "sorvikErrorFpgaRtcConfig", {}, u8("RTC не настроен")},
        FurtherTextRow{"ru", "sorvikErrorTimeSyncUnSync", {}, u8("Время: не синхронизировано")},
        FurtherTextRow{
            "ru", "toastDeviceUpgradingCalibFileSnValidErrorTitle", {}, u8("Файл калибровки")},
        // The one-forms show their count, so 21 never reads "1 минута".
        FurtherTextRow{"ru", "timeMinute", {1}, u8("1 минута")},
        FurtherTextRow{"ru", "timeMinute", {5}, u8("5 минуты")},
        FurtherTextRow{"ru", "timeMinute", {0}, u8("0 минуты")},
        FurtherTextRow{"ru", "timeMinute", {21}, u8("21 минута")},
        FurtherTextRow{"ru", "timeHour", {2}, u8("2 часа")},
        FurtherTextRow{"ru", "timeHour", {21}, u8("21 час")},
        FurtherTextRow{"ru", "timeDay", {1}, u8("1 день")},
        FurtherTextRow{"ru", "timeDay", {31}, u8("31 день")},
        FurtherTextRow{"ru", "settingsPageDeviceLogLocationType", {1}, u8("Встроенное хранилище ")},
        FurtherTextRow{"ru", "settingsPageDeviceLogLocationType", {0}, u8("SD карты ")},
        FurtherTextRow{"ru", "settingsPageDeviceUsbModeType", {2}, u8("USB-массивное хранилище")},
        FurtherTextRow{"ru", "settingsPageDeviceUsbModeType", {1}, u8("usb-сеть")},
        FurtherTextRow{"ru", "settingsPageDeviceDetectCameraType", {1}, u8("Нет")},
        FurtherTextRow{"ru", "settingsPageDeviceDetectCameraType", {0}, u8("Да")},
        FurtherTextRow{"ru",
                       "forgetPagePleaseEnterPhone",
                       {"email"},
                       u8("Пожалуйста, введите ваш электронная почта")},
        FurtherTextRow{
            "ru", "forgetPagePleaseEnterPhone", {"other"}, u8("Пожалуйста, введите ваш счет")},
        FurtherTextRow{
            "ru", "forgetPagePleaseEnterPhone", {"fax"}, u8("Пожалуйста, введите ваш счет")},
        FurtherTextRow{"ru",
                       "projectListProjectToDeleteFromPhone",
                       {"VEYRUN", "P1"},
                       u8("Эта запись проекта: P1 будет удалена из VEYRUN, продолжить операцию?")},
        FurtherTextRow{"ru",
                       "projectListSearchResult",
                       {u8("Север"), "3"},
                       u8("Ключевое слово:Север, 3 результатов")},
        FurtherTextRow{"ru",
                       "deviceControlCloudPointCurrent",
                       {"50"},
                       u8("Текущий размер отображения точки помутнения: 500,000")},
        FurtherTextRow{"ru", "deviceInfoStatusBatteryTemp", {"1"}, u8("Батарея1Температура")},
        FurtherTextRow{"ru",
                       "devUpgradePageUpgradeNoFirmware",
                       {"SLAM"},
                       u8("Подключитесь к Интернету и загрузите файл прошивки")},
        FurtherTextRow{"ru", "loginPageSignUpTitle", {"Korrin"}, u8("Зарегистрируйте Korrin.")},
        FurtherTextRow{"ru", "registerPage", {"Korrin"}, u8("Зарегистрируйте Korrin")},
        FurtherTextRow{"ru", "homePageDeleteSelectCount", {3}, u8("3 выбрано")},
        FurtherTextRow{"ru", "projectDetailSelectCount", {3}, u8("3 выбрано")},
        FurtherTextRow{"ru", "sorvikErrorLidarIsSendData", {}, QString()},
        FurtherTextRow{"ru", "companyOrvel", {}, u8("OrvelRobotics")},
        FurtherTextRow{
            "ru", "slamPageControlStopWorkConfirm", {}, u8("Confirm to stop the device?")},
        FurtherTextRow{"ru", "homeMenuHome", {}, u8("Home")},
        FurtherTextRow{
            "ru", "settingsPageKavoSettingBluetoothConnecting", {}, u8("Подключается KAVO100.")},
        FurtherTextRow{"ru", "startWorkCountDownNoteStill2", {}, u8("А ")},
        FurtherTextRow{"ru", "startWorkCountDownNoteStill3", {}, u8("А.")},
        FurtherTextRow{
            "ru", "startWorkCountDownInitParams", {}, u8("Параметры инициализируются...")},
        FurtherTextRow{"ru",
                       "settingsPageDeviceNameSizeLimit",
                       {},
                       u8("Длина псевдонима устройства\u00a0\u2013 2\u201320.")},
        FurtherTextRow{
            "ru", "inputFormMotorSpeedRange", {}, u8("Скорость двигателя должна быть 0,5 ~ 1")},
        FurtherTextRow{"ru", "save", {}, u8("Спасение")},
        FurtherTextRow{"ru", "off", {}, u8("Гуань")},
        FurtherTextRow{
            "ru", "Personal_Info", {}, agreementAddress("/private/veyrun_person_en.html")}));

INSTANTIATE_TEST_SUITE_P(
    Ukrainian, FurtherTextTest,
    ::testing::Values(
        FurtherTextRow{"uk", "on", {}, u8("Вкл")}, FurtherTextRow{"uk", "off", {}, u8("Вимк")},
        // English time units whose one-forms show their count: 21 never reads "1 minute".
        FurtherTextRow{"uk", "timeMinute", {1}, u8("1 minute")},
        FurtherTextRow{"uk", "timeMinute", {5}, u8("5 minutes")},
        FurtherTextRow{"uk", "timeMinute", {12}, u8("12 minutes")},
        FurtherTextRow{"uk", "timeMinute", {0}, u8("0 minutes")},
        FurtherTextRow{"uk", "timeMinute", {21}, u8("21 minute")},
        FurtherTextRow{"uk", "timeHour", {101}, u8("101 hour")},
        FurtherTextRow{"uk", "timeDay", {1}, u8("1 day")},
        FurtherTextRow{"uk", "slamPageControlPointEdit", {"static"}, u8("Edit Static")},
        FurtherTextRow{"uk", "slamPageControlPointDelete", {"static"}, u8("Delete Static Point")},
        FurtherTextRow{"uk",
                       "forgetPagePleaseEnterPhone",
                       {"email"},
                       u8("Будь ласка, введіть ваш email account")},
        FurtherTextRow{
            "uk", "forgetPagePleaseEnterPhone", {"other"}, u8("Будь ласка, введіть ваш account")},
        // The registration page says registration, not sign-in.
        FurtherTextRow{
            "uk", "loginPageSignUpTitle", {"OrvelRobotics"}, u8("Реєстрація OrvelRobotics")},
        FurtherTextRow{"uk", "registerPage", {"OrvelRobotics"}, u8("Реєстрація OrvelRobotics")},
        FurtherTextRow{"uk", "loginPageSignInTitle", {"OrvelRobotics"}, u8("Увійти OrvelRobotics")},
        FurtherTextRow{
            "uk", "sorvikErrorLidarDataWriteError", {}, u8("Lidar: Помилка запису даних")},
        FurtherTextRow{"uk",
                       "projectListProjectToDeleteFromPhone",
                       {"VEYRUN", "P1"},
                       u8("Запис проекту P1 буде видалено з VEYRUN, продовжити операцію?")},
        FurtherTextRow{"uk", "deviceInfoStatusBatteryTemp", {"1"}, u8("Батарея1Температура")},
        FurtherTextRow{"uk", "settingsPageDeviceUsbModeType", {1}, u8("usb-net ")},
        FurtherTextRow{"uk", "settingsPageDeviceUsbModeType", {0}, u8("usb-massive-storage ")},
        FurtherTextRow{"uk", "settingsPageDeviceUsbModeType", {2}, u8("usb-massive-storage ")},
        FurtherTextRow{"uk", "sorvikErrorLidarIsSendData", {}, QString()},
        FurtherTextRow{
            "uk", "settingsPageKavoSettingChooseNotKavo100", {}, u8("Не пристрій KAVO100")},
        FurtherTextRow{"uk", "sorvikErrorLidarTimeSync", {}, u8("Lidar: Помилка синхр. часу  ")},
        FurtherTextRow{"uk", "dialogDeviceSdCardShortage", {}, u8("Недостатньо пам'яті")},
        FurtherTextRow{"uk", "connect", {}, u8("З 'єднатися")},
        FurtherTextRow{"uk", "connectPellarFailFor", {}, u8("Причини：")},
        FurtherTextRow{"uk", "startWorkCountDownInitParams", {}, u8("Ініціалізація Параметрів…")},
        FurtherTextRow{"uk",
                       "slamPageControlPointStaticModePhoto3",
                       {},
                       u8(" коли перед сканером не буде рухомих об'єктів")},
        FurtherTextRow{
            "uk", "Personal_Info", {}, agreementAddress("/private/veyrun_person_en.html")}));

// Every formatted entry with arguments a screen may pass, right-to-left text among
// them: each argument appears exactly as given, once, where the quoted text puts it,
// and each entry is the one quoted for the language.
const QString furtherLongText(300, QChar('x'));

class FurtherFormattedTest : public ::testing::TestWithParam<const char*> {};

TEST_P(FurtherFormattedTest, argumentsAppearOnceAndLiterally) {
  const QString language = QString::fromLatin1(GetParam());
  const QJsonObject pinned =
      furtherFile(QString(VEYRUN_CATALOGUE_RULES_DIR) + "/" + language + ".json")["pinned"]
          .toObject();
  const QJsonObject data = furtherCatalogue(language);
  loadFurther(GetParam());
  int formatted = 0;
  for (const QString& value :
       {QString(), furtherLongText, QString("%1"), QString("{1}"), QString("<b>x</b>"),
        QString("a\nb"), u8("مشروع الشمال"), QString("Device-7"), u8("Проект")}) {
    const QVariantList args{value, value + "2", value + "3"};
    for (auto it = data.begin(); it != data.end(); ++it) {
      const QString key = it.key();
      const QJsonValue entry = it.value();
      if (entry.isString() && entry.toString().contains('{')) {
        ++formatted;
        ASSERT_EQ(pinned[key], entry) << key.toStdString() << " differs from the quoted text";
        EXPECT_EQ(MessageRegistry::instance().lookup(key, args),
                  furtherFill(entry.toString(), args))
            << language.toStdString() << " " << key.toStdString();
      } else if (entry.isObject() && entry.toObject().contains("select")) {
        ++formatted;
        ASSERT_EQ(pinned[key], entry) << key.toStdString() << " differs from the quoted text";
        const QJsonObject select = entry.toObject();
        for (const QString& name : select["cases"].toObject().keys()) {
          EXPECT_EQ(MessageRegistry::instance().lookup(key, {name}),
                    select["before"].toString() + select["cases"][name].toString() +
                        select["after"].toString())
              << language.toStdString() << " " << key.toStdString() << " " << name.toStdString();
        }
        // A case the entry does not name, or nothing, takes the other case.
        EXPECT_EQ(MessageRegistry::instance().lookup(key, {value}),
                  select["before"].toString() + select["cases"]["other"].toString() +
                      select["after"].toString())
            << language.toStdString() << " " << key.toStdString();
      }
    }
  }
  EXPECT_GT(formatted, 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, FurtherFormattedTest, ::testing::Values("ru", "uk"));

// Counts under the language's plural rule for the three time units (the one-form
// shows the count) and the exactly-one rule for the four switches.
struct FurtherCountRow {
  const char* language;
  double count;
  bool oneForm;
};

class FurtherCountTest : public ::testing::TestWithParam<FurtherCountRow> {};

TEST_P(FurtherCountTest, timeUnitsFollowTheRuleAndSwitchesExactlyOne) {
  const FurtherCountRow& row = GetParam();
  loadFurther(row.language);
  const QJsonObject data = furtherCatalogue(QString::fromLatin1(row.language));
  const QString number = QString::number(row.count);
  for (const char* key : {"timeDay", "timeHour", "timeMinute"}) {
    const QJsonValue entry = data[key];
    const QString expected =
        entry.isString() ? furtherFill(entry.toString(), {number})
                         : furtherFill(entry[row.oneForm ? "one" : "other"].toString(), {number});
    EXPECT_EQ(furtherLookup(key, {row.count}), expected)
        << row.language << " " << key << " " << row.count;
    EXPECT_TRUE(furtherLookup(key, {row.count}).contains(number)) << row.language << " " << key;
  }
  const bool exactlyOne = row.count == 1.0;
  for (const char* key :
       {"settingsPageDeviceDetectCameraType", "settingsPageDeviceDetectSdCardType",
        "settingsPageDeviceLogLocationType", "settingsPageDeviceUsbModeType"}) {
    const QJsonObject entry = data[key].toObject();
    EXPECT_EQ(furtherLookup(key, {row.count}),
              entry[exactlyOne ? "one" : "other"].toString() + entry["after"].toString())
        << row.language << " " << key << " " << row.count;
  }
}

const double furtherNaN = std::numeric_limits<double>::quiet_NaN();

// ru and uk: counts ending in 1 but not in 11 are "one".
INSTANTIATE_TEST_SUITE_P(
    EastSlavic, FurtherCountTest, ::testing::ValuesIn([] {
      std::vector<FurtherCountRow> rows;
      for (const char* language : {"ru", "uk"}) {
        for (double n : {1.0, 21.0, 31.0, 101.0, 121.0}) rows.push_back({language, n, true});
        for (double n : {0.0, 2.0, 5.0, 11.0, 12.0, 22.0, 25.0, 111.0, 1.5, -1.0, furtherNaN})
          rows.push_back({language, n, false});
      }
      return rows;
    }()));

// Locale names reach the catalogue of their language, else English; none fails.
struct FurtherLocaleRow {
  const char* name;
  const char* resolved;  // "" for English
};

class FurtherLocaleTest : public ::testing::TestWithParam<FurtherLocaleRow> {};

TEST_P(FurtherLocaleTest, resolvesByLanguage) {
  const FurtherLocaleRow& row = GetParam();
  const auto& family = AppS::family();
  const auto resolved =
      resolveLocaleName(row.name, [&](const QString& c) { return family.hasTableName(c); });
  EXPECT_EQ(resolved.value_or(QString()), QString::fromLatin1(row.resolved)) << row.name;
  const QString resolvedName = QString::fromLatin1(row.resolved);
  const QString name = QString::fromLatin1(row.name).replace('-', '_');
  test::await(
      AppS::load(LocaleId::fromCodes(name.section('_', 0, 0), {}, name.section('_', 1, 1))));
  const QString expected =
      resolvedName.isEmpty()
          ? QString("Build number")
          : furtherCatalogue(resolvedName)["aboutPageCurrentBuildNumber"].toString();
  EXPECT_EQ(AppS().aboutPageCurrentBuildNumber(), expected) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Names, FurtherLocaleTest,
                         ::testing::Values(FurtherLocaleRow{"ru", "ru"},
                                           FurtherLocaleRow{"ru_RU", "ru"},
                                           FurtherLocaleRow{"ru-UA", "ru"},
                                           FurtherLocaleRow{"uk", "uk"},
                                           FurtherLocaleRow{"uk_UA", "uk"},
                                           FurtherLocaleRow{"ua", ""}, FurtherLocaleRow{"", ""}));

// No plain key of these languages falls back to English: each answers from its file.
TEST(FurtherFallbackTest, everyPlainKeyAnswersFromItsOwnCatalogue) {
  QStringList addresses;
  for (const QJsonValue& key :
       furtherFile(QString(VEYRUN_INTL_DIR) + "/keys.json")["keys"].toArray()) {
    if (key["address"].toBool()) addresses << key["key"].toString();
  }
  const QJsonObject en = furtherCatalogue("en");
  for (const char* language : {"ru", "uk"}) {
    loadFurther(language);
    const QJsonObject data = furtherCatalogue(QString::fromLatin1(language));
    ASSERT_EQ(data.keys(), en.keys()) << language;
    for (auto it = data.begin(); it != data.end(); ++it) {
      if (!it.value().isString()) continue;
      const QString expected =
          addresses.contains(it.key())
              ? "https://" + QString(VEYRUN_TEST_AGREEMENT_HOST) + it.value().toString()
              : it.value().toString();
      EXPECT_EQ(MessageRegistry::instance().lookup(it.key(), {"a", "b", "c"}).value_or("<none>"),
                furtherFill(expected, {"a", "b", "c"}))
          << language << " " << it.key().toStdString();
    }
  }
}

}  // namespace
}  // namespace veyrun::l10n
