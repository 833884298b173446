// The Russian, Ukrainian, Arabic, Japanese and Korean app catalogues through the
// generated S and the real runtime: the texts a reader sees, every formatted entry
// with the arguments a screen may pass, counts under each language's plural rule and
// the locale names that reach each catalogue.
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

// Loads one language's messages into the process-wide MessageRegistry and compares what it then
// answers with quoted texts or with the catalogue JSON read straight from disk. Expected values
// are built here by small helpers, separately from the runtime, so a mistake in the runtime's
// filling or form choice shows up as a difference. The parameterized suites each take a row or a
// language, load it, then look up keys. The loaded language is shared state, so a test must load
// and wait before its first lookup and cannot rely on what an earlier test left behind.
void loadFurther(const char* language, const char* country = "") {
  test::await(AppS::load(
      LocaleId::fromCodes(QString::fromLatin1(language), {}, QString::fromLatin1(country))));
}

QString furtherLookup(const char* key, const QVariantList& args = {}) {
  return MessageRegistry::instance().lookup(QString::fromLatin1(key), args).value_or("<none>");
}

// A file that cannot be opened marks the test as failed but does not stop it. The caller then gets
// an empty object, as it does for content that is not a JSON object, so loops over the result run
// zero times and value lookups give undefined values, which read as empty strings.
QJsonObject furtherFile(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return QJsonDocument::fromJson(file.readAll()).object();
}

// The language code goes into the file name unchanged, so it must match the catalogue's spelling,
// such as "ru" for messages_ru.json. This reads the file afresh and does not touch the registry,
// which makes it usable as the expected side of a comparison.
QJsonObject furtherCatalogue(const QString& language) {
  return furtherFile(QString(VEYRUN_INTL_DIR) + "/messages_" + language + ".json");
}

// The quoted text with each {n} replaced by argument n.
QString furtherFill(const QString& pieces, const QVariantList& args) {
  // One digit only, so {1} to {9} can be filled while {10} would stay in the text as it is. The
  // object is static so the pattern is compiled once, not on each of the many calls from the
  // catalogue loops.
  static const QRegularExpression placeholder(QStringLiteral("\\{(\\d)\\}"));
  QString out;
  // End of the last placeholder handled; the text between it and the next match is copied as is.
  // With "{2}: {1}!" and arguments A, B the steps append "B", then ": " and "A", and the return
  // adds "!", giving "B: A!".
  qsizetype from = 0;
  auto it = placeholder.globalMatch(pieces);
  // The matches run over the template and never over the output, so an argument that itself reads
  // "{1}" is inserted literally and not expanded again. The formatted test depends on this for one
  // of its values.
  while (it.hasNext()) {
    const auto m = it.next();
    out += pieces.mid(from, m.capturedStart() - from);
    // Placeholders count from 1 and the list from 0, hence the minus one. value() gives an invalid
    // QVariant when the index is out of range, so a placeholder with no argument becomes an empty
    // string instead of stopping the test.
    out += args.value(m.captured(1).toInt() - 1).toString();
    from = m.capturedEnd();
  }
  return out + pieces.mid(from);
}

// Joins the https scheme, the host the test build is configured with and the path. Nothing is
// inserted between host and path, so the path has to start with a slash. Rows use it so that the
// expected address follows the configured host.
QString agreementAddress(const char* path) {
  return "https://" + QString(VEYRUN_TEST_AGREEMENT_HOST) + QString::fromLatin1(path);
}

struct FurtherTextRow {
  const char* language;
  const char* key;
  QVariantList args;
  QString expected;
};

// The suite is instantiated once per language further down, so a failure's test name already tells
// which language is affected.
class FurtherTextTest : public ::testing::TestWithParam<FurtherTextRow> {};

// Loads the language again for each row, so rows can be run alone, filtered or shuffled without
// changing the outcome. The language and key are added to the failure message because the
// differing texts alone may not show which entry they came from.
TEST_P(FurtherTextTest, readsAsQuoted) {
  const FurtherTextRow& row = GetParam();
  loadFurther(row.language);
  EXPECT_EQ(furtherLookup(row.key, row.args), row.expected) << row.language << " " << row.key;
}

// Decodes a narrow literal as UTF-8, so the source and the compiler's narrow character set both
// have to be UTF-8. The parentheses matter: with them this is a function call, while the same two
// characters directly before a quote are the language's own literal prefix and would yield a
// different type.
QString u8(const char* text) {
  return QString::fromUtf8(text);
}

// Arguments are placed by number, not by position in the sentence: the deletion text gets VEYRUN
// and P1 but shows P1 first. They are also joined without any number formatting, so "50" followed
// by the template's own "0,000" reads "500,000". The firmware row passes an argument its text does
// not show, which must be harmless. The selector value "fax" has no wording of its own and reads
// the same as "other". Trailing blanks are part of the expected texts.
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

// The counts pick both sides of the rule: 21 and 101 take the one-form, while 0, 5 and 12 take the
// other form. The USB switch does not follow that rule, it only separates 1 from the rest, so 0
// and 2 share a text. Trailing blanks, the fullwidth colon and the single-character ellipsis are
// compared exactly, so an editor that trims or normalizes them would break rows.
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

// Standard Arabic plural rules put 0, 2, 5 and 11 in four different categories, yet the USB switch
// must give the same text for them, as it tells only exactly 1 from the rest. In the deletion text
// the second argument, R, comes before the first, A. The strings are stored in logical order, so
// an editor's right-to-left display can make a row look rearranged when it is not.
INSTANTIATE_TEST_SUITE_P(
    Arabic, FurtherTextTest,
    ::testing::Values(
        FurtherTextRow{"ar", "back", {}, u8("رد : .")},
        FurtherTextRow{"ar", "homeMenuHome", {}, u8("Home")},
        // Time units without plural forms: the count and the word, no blank.
        FurtherTextRow{"ar", "timeHour", {1}, u8("1كم ساعة")},
        FurtherTextRow{"ar", "timeHour", {12}, u8("12كم ساعة")},
        FurtherTextRow{"ar", "timeDay", {0}, u8("0أيام")},
        FurtherTextRow{"ar", "timeMinute", {21}, u8("21دقائق")},
        FurtherTextRow{"ar", "settingsPageDeviceUsbModeType", {1}, u8("شبكة USB")},
        FurtherTextRow{"ar", "settingsPageDeviceUsbModeType", {0}, u8("تخزين USB ضخم")},
        FurtherTextRow{"ar", "settingsPageDeviceUsbModeType", {2}, u8("تخزين USB ضخم")},
        FurtherTextRow{"ar", "settingsPageDeviceUsbModeType", {5}, u8("تخزين USB ضخم")},
        FurtherTextRow{"ar", "settingsPageDeviceUsbModeType", {11}, u8("تخزين USB ضخم")},
        FurtherTextRow{"ar", "slamPageControlPointDelete", {"static"}, u8("حذف النقطة الثابتة")},
        FurtherTextRow{"ar", "slamPageControlPointAdd", {"control"}, u8("إضافة GCP")},
        FurtherTextRow{
            "ar", "forgetPagePleaseEnterPhone", {"email"}, u8("تفضل حساب البريد الإلكتروني")},
        FurtherTextRow{"ar", "forgetPagePleaseEnterPhone", {"fax"}, u8("تفضل حساب")},
        FurtherTextRow{"ar",
                       "projectListProjectToDeleteFromPhone",
                       {"A", "R"},
                       u8("هذا المشروع سجل : R سيتم حذفها من A هل تريد الاستمرار ؟")},
        FurtherTextRow{"ar",
                       "deviceControlCloudPointCurrent",
                       {"50"},
                       u8("حجم عرض نقطة السحابة الحالية: 50 0000")},
        FurtherTextRow{
            "ar", "addDevicePageWifiConnect2", {"SORVIK"}, u8("حدد Wi-Fi لـ SORVIK _XXXXX وانقرر")},
        FurtherTextRow{"ar", "sorvikErrorLidarIsSendData", {}, QString()},
        FurtherTextRow{"ar", "sorvikErrorLidarRealTimeData", {}, QString()},
        FurtherTextRow{
            "ar", "settingsPageKavoSettingChooseNotKavo100", {}, u8("لا KAVO100 الجهاز")},
        FurtherTextRow{
            "ar", "startWorkCountDownNoteStill1", {}, u8("1 . يرجى الحفاظ على الماسح الضوئي ")},
        FurtherTextRow{"ar", "startWorkCountDownNoteStill2", {}, u8("لا يزال")},
        FurtherTextRow{"ar", "startWorkCountDownNoteStill3", {}, u8(".")},
        // Flags that report what they check.
        FurtherTextRow{"ar", "sorvikErrorFpgaRtcConfig", {}, u8("لم يتم تكوين RTC")},
        FurtherTextRow{
            "ar", "httpErrorTokenInvalid", {}, u8("الرمز المميز غير صالح أو منتهي الصلاحية")},
        FurtherTextRow{"ar", "sorvikErrorTimeSyncUnSync", {}, u8("الوقت: غير متزامن")},
        FurtherTextRow{"ar", "requestNoResponse", {}, u8("لا يوجد رد على الطلب")},
        FurtherTextRow{
            "ar", "deviceInfoErrorImuDataCheck", {}, u8("IMU : التحقق من صحة البيانات خطأ")},
        FurtherTextRow{"ar", "deviceInfoErrorImuDataRead", {}, u8("IMU : قراءة البيانات مهلة")},
        FurtherTextRow{
            "ar", "deviceInfoErrorImuDataReceived", {}, u8("لا يمكن الحصول على بيانات IMU")},
        FurtherTextRow{
            "ar", "deviceInfoErrorImuDataTime", {}, u8("IMU : بيانات الطابع الزمني قفزة ثانية")},
        FurtherTextRow{"ar", "deviceInfoErrorPps", {}, u8("خطأ PPS")},
        FurtherTextRow{"ar", "settingsPageWifiSettingsMode", {}, u8("أوركسترا")},
        FurtherTextRow{
            "ar", "Personal_Info", {}, agreementAddress("/private/veyrun_person_en.html")}));

// Halfwidth katakana, as in the camera and storage texts, and fullwidth katakana, as in the
// account texts, are different characters to QString, so retyping a row with another input mode
// breaks it. The version text is asked for with "VEYRUN" and with an empty argument and must come
// out the same, because it shows no argument. The firmware text, unlike the Russian one, does show
// its argument, at the very start.
INSTANTIATE_TEST_SUITE_P(
    Japanese, FurtherTextTest,
    ::testing::Values(
        FurtherTextRow{"ja", "settingsPageDeviceDetectCamera", {}, u8("ｶﾒﾗの検出")},
        FurtherTextRow{"ja", "settingsPageDeviceDetectCameraType", {1}, u8("検出しない")},
        FurtherTextRow{"ja", "settingsPageDeviceDetectCameraType", {0}, u8("検出する")},
        FurtherTextRow{"ja", "settingsPageDeviceDetectSdCardType", {2}, u8("検出する")},
        FurtherTextRow{"ja", "settingsPageDeviceLogLocationType", {1}, u8("内蔵ｽﾄﾚｰｼﾞ")},
        FurtherTextRow{"ja", "settingsPageDeviceLogLocationType", {0}, u8("SDｶｰﾄﾞ")},
        FurtherTextRow{"ja", "settingsPageDeviceUsbModeType", {1}, u8("USB-net")},
        FurtherTextRow{"ja", "settingsPageDeviceUsbModeType", {0}, u8("usb-u")},
        FurtherTextRow{"ja", "timeMinute", {1}, u8("1分")},
        FurtherTextRow{"ja", "timeMinute", {5}, u8("5分")},
        FurtherTextRow{"ja", "timeHour", {21}, u8("21時間")},
        FurtherTextRow{"ja", "timeDay", {1}, u8("1日")},
        FurtherTextRow{
            "ja", "forgetPagePleaseEnterPhone", {"email"}, u8("メールアドレスを入力してください")},
        FurtherTextRow{
            "ja", "forgetPagePleaseEnterPhone", {"fax"}, u8("アカウントを入力してください")},
        FurtherTextRow{"ja", "slamPageControlPointDelete", {"static"}, u8("静止点の削除")},
        FurtherTextRow{"ja",
                       "projectListProjectToDeleteFromPhone",
                       {"VEYRUN", "P1"},
                       u8("プロジェクトレコード:P1がVEYRUNから削除されます。続行しますか？")},
        FurtherTextRow{"ja",
                       "aboutPageGetVersionNoNewestVersion",
                       {"VEYRUN"},
                       u8("Appの最新バージョンが取得されていません。インターネット接続を確認し、"
                          "現在のページに再アクセスしてください。")},
        FurtherTextRow{"ja",
                       "aboutPageGetVersionNoNewestVersion",
                       {""},
                       u8("Appの最新バージョンが取得されていません。インターネット接続を確認し、"
                          "現在のページに再アクセスしてください。")},
        FurtherTextRow{
            "ja",
            "devUpgradePageUpgradeNoFirmware",
            {"SLAM"},
            u8("SLAMインターネットに接続してファームウェアをダウンロードしてください。")},
        FurtherTextRow{"ja", "sorvikErrorLidarIsSendData", {}, QString()},
        FurtherTextRow{"ja", "startWorkCountDownNoteStill3", {}, u8("；")},
        // The receiver model is ours, and the grating fault names its timestamps.
        FurtherTextRow{"ja",
                       "settingsPageKavoSettingBluetoothConnecting",
                       {},
                       u8("KAVO100を接続しています...")},
        FurtherTextRow{
            "ja", "settingsPageKavoSettingChooseNotKavo100", {}, u8("KAVO100ではありません")},
        FurtherTextRow{"ja",
                       "deviceInfoErrorGratingDataTime",
                       {},
                       u8("グレーティング:データタイムスタンプ異常")},
        FurtherTextRow{"ja", "linkPageStatusPanelWorkStateRunning", {}, u8("走る")},
        FurtherTextRow{"ja", "sorvikErrorRasterDataRead", {}, u8("ラスター:データ読み込みエラー")},
        FurtherTextRow{"ja", "Personal_Info", {}, agreementAddress("/private/veyrun_person.html")},
        FurtherTextRow{
            "ja", "Personal_Info_Pimra", {}, agreementAddress("/private/pimra_person_en.html")}));

// The connectInternet text is looked up with two different names and must not change, as it shows
// neither. The account prompt has separate wordings for "email" and "phone", and "fax" falls to
// the account wording. In the deletion text VEYRUN comes first here, the reverse of the Japanese
// order, with the same argument list. Adjacent literals are joined by the compiler, so the blank
// at the end of a piece belongs to the sentence.
INSTANTIATE_TEST_SUITE_P(
    Korean, FurtherTextTest,
    ::testing::Values(
        FurtherTextRow{"ko", "timeMinute", {1}, u8("1 분")},
        FurtherTextRow{"ko", "timeMinute", {5}, u8("5 분")},
        FurtherTextRow{"ko", "timeDay", {3}, u8("3일")},
        FurtherTextRow{"ko", "timeHour", {21}, u8("21 시간")},
        FurtherTextRow{"ko", "settingsPageDeviceUsbModeType", {1}, u8("usb-net")},
        FurtherTextRow{"ko", "settingsPageDeviceUsbModeType", {0}, u8("usb-u盘")},
        FurtherTextRow{"ko", "settingsPageDeviceUsbModeType", {2}, u8("usb-u盘")},
        FurtherTextRow{"ko", "settingsPageDeviceDetectCameraType", {1}, u8("감지하지 않음")},
        FurtherTextRow{"ko", "settingsPageDeviceDetectSdCardType", {0}, u8("감지")},
        FurtherTextRow{"ko", "forgetPagePleaseEnterPhone", {"email"}, u8("이메일을 입력하십시오.")},
        FurtherTextRow{
            "ko", "forgetPagePleaseEnterPhone", {"phone"}, u8("휴대폰번호을 입력하십시오.")},
        FurtherTextRow{"ko", "forgetPagePleaseEnterPhone", {"fax"}, u8("계정을 입력하십시오.")},
        FurtherTextRow{"ko", "slamPageControlPointDelete", {"static"}, u8("정적 포인트 삭제")},
        FurtherTextRow{"ko", "slamPageControlPointAdd", {"control"}, u8("지상 제어 지점")},
        FurtherTextRow{"ko",
                       "connectInternet",
                       {"VEYRUN"},
                       u8("버전 업데이트로 인한 업그레이드 경험을 즐기려면 적시에 온라인에서 새 "
                          "버전을 확인하십시오.")},
        FurtherTextRow{"ko",
                       "connectInternet",
                       {"Korrin"},
                       u8("버전 업데이트로 인한 업그레이드 경험을 즐기려면 적시에 온라인에서 새 "
                          "버전을 확인하십시오.")},
        FurtherTextRow{"ko", "aboutPage", {"VEYRUN"}, u8("VEYRUN 정보")},
        FurtherTextRow{"ko", "myPageAbout", {"VEYRUN"}, u8("VEYRUN 정보")},
        FurtherTextRow{"ko",
                       "projectListProjectToDeleteFromPhone",
                       {"VEYRUN", "P1"},
                       u8("VEYRUN 에서 프로젝트 레코드가 삭제됩니다: P1, 계속하시겠습니까?")},
        FurtherTextRow{"ko", "sorvikErrorLidarIsSendData", {}, QString()},
        FurtherTextRow{"ko", "sorvikErrorLidarRealTimeData", {}, QString()},
        FurtherTextRow{"ko", "startWorkCountDownNoteStill3", {}, u8("；")},
        FurtherTextRow{"ko", "startWorkCountDownNoteMovingObjects3", {}, u8("。")},
        FurtherTextRow{"ko",
                       "sorvikControlFormatConfirm",
                       {},
                       u8("SSD의 데이터는 영구적으로 제거되며 복구할 수 없습니다. 계속해서 "
                          "포맷하시겠습니까? ")},
        FurtherTextRow{"ko", "settingPageCameraParamsLabelInterval", {}, u8("촬영 간격:")},
        FurtherTextRow{"ko", "homeMenuKAVO", {}, u8("KAVO")},
        FurtherTextRow{"ko", "companyOrvel", {}, u8("OrvelRobotics")},
        FurtherTextRow{"ko", "deviceInfoErrorModuleLidar", {}, u8("레이더 모듈 초기화 실패")},
        FurtherTextRow{
            "ko", "toastDeviceUpgradingCalibFileFail", {}, u8("캘린더 파일 업데이트 실패")},
        // The password rule, the RTC flag, the account deletion and the firmware
        // notice say what happens.
        FurtherTextRow{"ko", "requestStatus111", {}, u8("새 암호는 6자 이상이어야 합니다.")},
        FurtherTextRow{"ko", "sorvikErrorFpgaRtcConfig", {}, u8("RTC 구성 안 됨")},
        FurtherTextRow{"ko", "safeCenterDelete", {}, u8("계정 영구 삭제")},
        FurtherTextRow{"ko", "safeCenterDeleteDialogTitle", {}, u8("계정 영구 삭제")},
        FurtherTextRow{
            "ko", "safeCenterDeleteDialogCheck", {}, u8("계정을 영구적으로 삭제하시겠습니까?")},
        FurtherTextRow{"ko", "safeCenterDeleteDialogSuccess", {}, u8("계정이 삭제되었습니다!")},
        FurtherTextRow{
            "ko",
            "firmwareUpgradeDeviceAndDownloadNeeded",
            {"SORVIK"},
            u8("현재 펌웨어를 업그레이드해야 한다는 것을 감지했습니다. SORVIK 디바이스의 "
               "Wi-Fi 연결을 끊고 최신 펌웨어를 다운로드하십시오.")},
        FurtherTextRow{"ko", "Personal_Info", {}, agreementAddress("/private/veyrun_person.html")},
        FurtherTextRow{
            "ko", "Personal_Info_Pimra", {}, agreementAddress("/private/pimra_person_en.html")}));

// Every formatted entry with arguments a screen may pass, right-to-left text among
// them: each argument appears exactly as given, once, where the quoted text puts it,
// and each entry is the one quoted for the language.
const QString furtherLongText(300, QChar('x'));

// The parameter is just the language code. Each instance walks the whole catalogue file, so an
// added formatted entry is picked up without a new row here, but it must also be entered in the
// language's pinned texts.
class FurtherFormattedTest : public ::testing::TestWithParam<const char*> {};

TEST_P(FurtherFormattedTest, argumentsAppearOnceAndLiterally) {
  const QString language = QString::fromLatin1(GetParam());
  // The pinned texts come from a separate rules file, not from the catalogue under test. Without
  // them a changed catalogue entry would go unnoticed, because lookup and expectation would both
  // follow the change.
  const QJsonObject pinned =
      furtherFile(QString(VEYRUN_CATALOGUE_RULES_DIR) + "/" + language + ".json")["pinned"]
          .toObject();
  const QJsonObject data = furtherCatalogue(language);
  loadFurther(GetParam());
  int formatted = 0;
  // The values aim at ways of filling that go wrong: "%1" would be replaced again by chained
  // QString::arg calls, "{1}" by a second pass over the result, and the tagged text would change
  // if it were escaped. The null string, the 300 characters, the line break and the non-Latin
  // texts must pass through unaltered too.
  for (const QString& value :
       {QString(), furtherLongText, QString("%1"), QString("{1}"), QString("<b>x</b>"),
        QString("a\nb"), u8("مشروع الشمال"), QString("Device-7"), u8("Проект")}) {
    // Three different arguments, so swapped placeholders are noticed. For "Device-7" they are
    // "Device-7", "Device-72" and "Device-73"; for the null string they are "", "2" and "3". A
    // template that uses fewer simply leaves the rest unread.
    const QVariantList args{value, value + "2", value + "3"};
    for (auto it = data.begin(); it != data.end(); ++it) {
      const QString key = it.key();
      const QJsonValue entry = it.value();
      // A string entry counts as formatted when it holds an opening brace. Strings without one are
      // passed over here and checked by the fallback test at the end.
      if (entry.isString() && entry.toString().contains('{')) {
        ++formatted;
        // An assertion, not an expectation: the first entry that differs from its pinned text ends
        // the test for this language. A key missing from the pinned file gives an undefined value,
        // which equals no entry, so a new formatted entry fails here until it is pinned.
        ASSERT_EQ(pinned[key], entry) << key.toStdString() << " differs from the quoted text";
        // lookup returns an optional, and an empty optional never equals a string. A missing key
        // therefore fails even when the expected text is empty, and no fallback marker is needed.
        EXPECT_EQ(MessageRegistry::instance().lookup(key, args),
                  furtherFill(entry.toString(), args))
            << language.toStdString() << " " << key.toStdString();
      } else if (entry.isObject() && entry.toObject().contains("select")) {
        // Entries with a "select" part pick a wording by name and wrap it in the shared "before"
        // and "after" texts; either may be absent and then reads as empty. Objects without
        // "select", such as those with "one" and "other", fall through both branches and are left
        // to the count test.
        ++formatted;
        ASSERT_EQ(pinned[key], entry) << key.toStdString() << " differs from the quoted text";
        const QJsonObject select = entry.toObject();
        // keys() returns its own list, so the loop stays valid although the temporary object it
        // was read from is gone by the first round. Names are taken from the entry itself, so a
        // newly added case is covered at once.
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
  // Guards against a pass that checked nothing, for example when the catalogue is empty or its
  // entries change shape. An entry is counted once per argument value, so ten formatted entries
  // would give 90, not 10.
  EXPECT_GT(formatted, 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, FurtherFormattedTest,
                         ::testing::Values("ru", "uk", "ar", "ja", "ko"));

// Counts under the language's plural rule for the three time units (the one-form
// shows the count) and the exactly-one rule for the four switches.
struct FurtherCountRow {
  // Code of the catalogue to load, also used to find its file, so it has to be one of the names on
  // disk.
  const char* language;
  // A double so that rows can hold 1.5 and NaN beside whole numbers.
  double count;
  // Whether the time units take their "one" wording. It is read only where the catalogue has
  // separate forms, and it says nothing about the switches, whose expectation is worked out from
  // count.
  bool oneForm;
};

class FurtherCountTest : public ::testing::TestWithParam<FurtherCountRow> {};

// One row checks two different rules on the same count. For 21 in Russian the time units must take
// their one-form, while the switches must take "other" because 21 is not 1. Sharing one plural
// function between both kinds of entry would fail on that row.
TEST_P(FurtherCountTest, timeUnitsFollowTheRuleAndSwitchesExactlyOne) {
  const FurtherCountRow& row = GetParam();
  loadFurther(row.language);
  const QJsonObject data = furtherCatalogue(QString::fromLatin1(row.language));
  // The default format drops a zero fraction: 21.0 gives "21" and 1.5 gives "1.5", while -1.0
  // keeps its sign. The runtime has to print the count the same way, so a screen never shows
  // "21.0".
  const QString number = QString::number(row.count);
  for (const char* key : {"timeDay", "timeHour", "timeMinute"}) {
    const QJsonValue entry = data[key];
    // A string entry is one template for any count; an object holds a template per form. Deciding
    // by the entry's shape lets the same test serve the languages with plural forms and those
    // without.
    const QString expected =
        entry.isString() ? furtherFill(entry.toString(), {number})
                         : furtherFill(entry[row.oneForm ? "one" : "other"].toString(), {number});
    EXPECT_EQ(furtherLookup(key, {row.count}), expected)
        << row.language << " " << key << " " << row.count;
    // Not implied by the comparison above, whose expected text comes from the same catalogue. If a
    // one-form had a fixed "1 minute", lookup and expectation would agree for 21, but that text
    // does not contain "21" and fails here.
    EXPECT_TRUE(furtherLookup(key, {row.count}).contains(number)) << row.language << " " << key;
  }
  // Exact comparison is intended: 1.5, -1 and 21 are not one, and NaN compares unequal to
  // everything, so it lands in the other form.
  const bool exactlyOne = row.count == 1.0;
  for (const char* key :
       {"settingsPageDeviceDetectCameraType", "settingsPageDeviceDetectSdCardType",
        "settingsPageDeviceLogLocationType", "settingsPageDeviceUsbModeType"}) {
    // Switch entries show a wording and no number: the chosen form is followed by the optional
    // "after" text, which is empty when absent. The count only selects.
    const QJsonObject entry = data[key].toObject();
    EXPECT_EQ(furtherLookup(key, {row.count}),
              entry[exactlyOne ? "one" : "other"].toString() + entry["after"].toString())
        << row.language << " " << key << " " << row.count;
  }
}

// Stands for a count that is not a number. It fails equality tests, so the rows expect the other
// form for it, and the lookup must still return a text.
const double furtherNaN = std::numeric_limits<double>::quiet_NaN();

// ru and uk: counts ending in 1 but not in 11 are "one".
INSTANTIATE_TEST_SUITE_P(
    EastSlavic, FurtherCountTest, ::testing::ValuesIn([] {
      // Two languages with five one-form and eleven other-form counts each, 32 rows in total.
      std::vector<FurtherCountRow> rows;
      for (const char* language : {"ru", "uk"}) {
        // 121 is the telling one: its last two digits are 21, not 11, so it is "one" although it
        // lies above 111.
        for (double n : {1.0, 21.0, 31.0, 101.0, 121.0}) rows.push_back({language, n, true});
        // 11 and 111 end in 1 but have 11 as their last two digits, so they take the other form.
        // 1.5 is there for fractions, and -1 fixes that a negative count is not treated like its
        // positive value.
        for (double n : {0.0, 2.0, 5.0, 11.0, 12.0, 22.0, 25.0, 111.0, 1.5, -1.0, furtherNaN})
          rows.push_back({language, n, false});
      }
      return rows;
    }()));

// ar, ja and ko: the time units are one template for every count; the switches still
// take their first form for exactly 1.
INSTANTIATE_TEST_SUITE_P(SingleTemplate, FurtherCountTest, ::testing::ValuesIn([] {
                           std::vector<FurtherCountRow> rows;
                           for (const char* language : {"ar", "ja", "ko"}) {
                             // Fifteen counts for each of three languages, 45 rows. The last field
                             // is true only for exactly 1, but the time unit check does not read
                             // it while these entries are single strings. It would start to matter
                             // if one of the catalogues got separate forms.
                             for (double n : {0.0, 1.0, 2.0, 5.0, 11.0, 12.0, 21.0, 22.0, 25.0,
                                              101.0, 111.0, 121.0, 1.5, -1.0, furtherNaN})
                               rows.push_back({language, n, n == 1.0});
                           }
                           return rows;
                         }()));

// Locale names reach the catalogue of their language, else English; none fails.
struct FurtherLocaleRow {
  // The locale name as given, with either separator and in any letter case; it may be empty.
  const char* name;
  const char* resolved;  // "" for English
};

class FurtherLocaleTest : public ::testing::TestWithParam<FurtherLocaleRow> {};

// Checks two routes to a catalogue with the same name: resolving the raw string against the
// family's table names, and loading through a LocaleId built from its parts. Both have to end at
// the same language, so a change to one route alone shows up here.
TEST_P(FurtherLocaleTest, resolvesByLanguage) {
  const FurtherLocaleRow& row = GetParam();
  const auto& family = AppS::family();
  // The resolver is handed a predicate that says whether a candidate name has a table, so the
  // answer depends on the catalogues the family really has and not on a list kept in this test.
  const auto resolved =
      resolveLocaleName(row.name, [&](const QString& c) { return family.hasTableName(c); });
  // No match is an empty optional, turned into an empty string here to line up with the "" that
  // rows use for English.
  EXPECT_EQ(resolved.value_or(QString()), QString::fromLatin1(row.resolved)) << row.name;
  const QString resolvedName = QString::fromLatin1(row.resolved);
  // Unifies the separators so the name can be cut at '_': "ru-UA" gives "ru" and "UA", and "AR"
  // gives "AR" with an empty country. Only the first two parts are used, so a name with a script
  // between language and country would have its script passed as the country.
  const QString name = QString::fromLatin1(row.name).replace('-', '_');
  test::await(
      AppS::load(LocaleId::fromCodes(name.section('_', 0, 0), {}, name.section('_', 1, 1))));
  // The English text is written out, not read from a file, so a row that falls back proves which
  // language answered. Other rows take their text from the resolved catalogue.
  const QString expected =
      resolvedName.isEmpty()
          ? QString("Build number")
          : furtherCatalogue(resolvedName)["aboutPageCurrentBuildNumber"].toString();
  // Reads through the generated accessor and not by key, so this also covers the path from the S
  // class to the loaded messages.
  EXPECT_EQ(AppS().aboutPageCurrentBuildNumber(), expected) << row.name;
}

// The language part decides, not the country: "ru-UA" stays Russian. "ua" is a country code and
// not the language code "uk", so it falls back to English, as the empty name does. "AR" shows that
// letter case does not matter.
INSTANTIATE_TEST_SUITE_P(
    Names, FurtherLocaleTest,
    ::testing::Values(FurtherLocaleRow{"ru", "ru"}, FurtherLocaleRow{"ru_RU", "ru"},
                      FurtherLocaleRow{"ru-UA", "ru"}, FurtherLocaleRow{"uk", "uk"},
                      FurtherLocaleRow{"uk_UA", "uk"}, FurtherLocaleRow{"ua", ""},
                      FurtherLocaleRow{"", ""}, FurtherLocaleRow{"ar", "ar"},
                      FurtherLocaleRow{"AR", "ar"}, FurtherLocaleRow{"ar-SA", "ar"},
                      FurtherLocaleRow{"ar_EG", "ar"}, FurtherLocaleRow{"ja", "ja"},
                      FurtherLocaleRow{"ja_JP", "ja"}, FurtherLocaleRow{"ko", "ko"},
                      FurtherLocaleRow{"ko-KR", "ko"}));

// No plain key of these languages falls back to English: each answers from its file.
TEST(FurtherFallbackTest, everyPlainKeyAnswersFromItsOwnCatalogue) {
  // Keys flagged as addresses in keys.json. Their catalogue entries hold only the path, while a
  // lookup answers with scheme and host in front, so they need a different expected text below.
  QStringList addresses;
  for (const QJsonValue& key :
       furtherFile(QString(VEYRUN_INTL_DIR) + "/keys.json")["keys"].toArray()) {
    if (key["address"].toBool()) addresses << key["key"].toString();
  }
  const QJsonObject en = furtherCatalogue("en");
  for (const char* language : {"ru", "uk", "ar", "ja", "ko"}) {
    loadFurther(language);
    const QJsonObject data = furtherCatalogue(QString::fromLatin1(language));
    // QJsonObject returns its keys sorted, so this compares the two key sets whatever the order in
    // the files. A missing or extra key ends the whole test, and the languages after it in the
    // list are not checked in that run.
    ASSERT_EQ(data.keys(), en.keys()) << language;
    for (auto it = data.begin(); it != data.end(); ++it) {
      // Plural, switch and select entries are objects and have tests of their own; only string
      // entries are compared here.
      if (!it.value().isString()) continue;
      const QString expected =
          addresses.contains(it.key())
              ? "https://" + QString(VEYRUN_TEST_AGREEMENT_HOST) + it.value().toString()
              : it.value().toString();
      // The same three arguments go to plain texts, which ignore them, and to templates, which
      // show them: "{2}-{1}" would read "b-a". Both sides get the same list, so the two kinds of
      // string need no separate branch.
      EXPECT_EQ(MessageRegistry::instance().lookup(it.key(), {"a", "b", "c"}).value_or("<none>"),
                furtherFill(expected, {"a", "b", "c"}))
          << language << " " << it.key().toStdString();
    }
  }
}

}  // namespace
}  // namespace veyrun::l10n
