/*
 * Exercises the catalogue runtime that the app and the module share: two S classes load their
 * catalogues through one message registry, which keeps the current language name and asks the
 * app's family before the module's. The accessor tests load a language with loadBoth and read
 * texts through S, while the order and thread tests build a registry of their own and drive its
 * tickets directly. The data tests leave the runtime aside and check keys, counts, scripts and
 * punctuation in the JSON files. A loaded language stays current, so tests of translated texts
 * load their own first, and CatalogueBeforeLoad needs a process where nothing has loaded.
 */
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStringList>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include "BuildPath.h"
#include "generated/l10n/AppLocalizationDelegate.h"
#include "generated/l10n/S.h"
#include "generated/runtime/LocaleNames.h"
#include "generated/runtime/PluralRules.h"
#include "kavo/generated/AppLocalizationsDelegate.h"
#include "kavo/generated/l10n/S.h"
#include "support/TestTimeout.h"

namespace veyrun::l10n {
namespace {

using AppS = veyrun::l10n::S;
using ModuleS = kavo::l10n::S;

// Builds a Chinese locale from its region alone; the script stays empty, so zh("TW") loads under
// the name zh_TW and isn't the zh-Hant-TW of LocaleIdTest.
LocaleId zh(const char* country) {
  return LocaleId::fromCodes("zh", {}, QString::fromLatin1(country));
}

// Loads the locale into the app's family and then into the module's, and returns when both are
// done. Tests of module texts need the app's family as well, since shared keys such as save and on
// are answered from it before the module is asked.
void loadBoth(const LocaleId& locale) {
  test::await(AppS::load(locale));
  test::await(ModuleS::load(locale));
}

// Each case runs in its own process, so this one sees no registration at all.
TEST(CatalogueBeforeLoad, accessorsAnswerEnglish) {
  // With nothing loaded, an object made on the spot, current() and a look-up by name all answer
  // from the English texts. Zero takes the plural form, so timeDay(0) is 0 days. Keys are matched
  // exactly even here: helloWorld has an entry and HelloWorld has none.
  EXPECT_EQ(AppS().cancel(), "Cancel");
  EXPECT_EQ(AppS::current().timeDay(0), "0 days");
  EXPECT_EQ(AppS::lookupByName("helloWorld"), "Hello World!");
  EXPECT_FALSE(AppS::lookupByName("HelloWorld"));
}

// Lines the accessors write, gathered while a case runs.
QStringList accessorLines;
// A message handler is a plain function without captured state, so it gathers into a list outside
// any test. It receives the messages of every category while installed; those of others are
// dropped, not printed. The category is compared as a byte string, by content and not by address.
void gatherAccessorLines(QtMsgType, const QMessageLogContext& context, const QString& text) {
  if (QByteArray(context.category) == "veyrun.l10n") accessorLines << text;
}

TEST(CatalogueBeforeLoad, ofWithoutALoadAnswersEnglishAndSaysSo) {
  // Debug output of this category is switched on before the calls, so lines written at that level
  // reach the handler. The list is emptied before the handler goes in, and the handler it replaces
  // is kept to be put back.
  QLoggingCategory::setFilterRules(QStringLiteral("veyrun.l10n.debug=true"));
  accessorLines.clear();
  const auto previous = qInstallMessageHandler(gatherAccessorLines);
  const QObject screen;
  // maybeOf answers none while nothing is loaded, where of() falls back to English, even for a
  // null context.
  EXPECT_FALSE(AppS::maybeOf(&screen));
  EXPECT_FALSE(ModuleS::maybeOf(&screen));
  EXPECT_EQ(AppS::of(&screen).cancel(), "Cancel");
  EXPECT_EQ(ModuleS::of(nullptr).deletePoint(3), "Delete 3 Point(s)?");
  // The former handler returns before the count is checked and before the load below, so nothing
  // written later is added. Two lines are expected for the two of() calls; a line from maybeOf
  // would make the count wrong.
  qInstallMessageHandler(previous);
  EXPECT_EQ(accessorLines.size(), 2) << accessorLines.join('|').toStdString();

  loadBoth(zh("CN"));
  EXPECT_TRUE(AppS::maybeOf(&screen));
  // A null context gives none even with a language loaded, so a result from maybeOf needs both a
  // context and a load.
  EXPECT_FALSE(AppS::maybeOf(nullptr));
  EXPECT_EQ(AppS::of(&screen).timeDay(1), QString::fromUtf8("1天"));
}

// Canonical form and resolved catalogue are two expectations, because a well-formed name need not
// have a catalogue: zh_MO stays zh_MO and resolves to none.
struct NameRow {
  const char* name;
  const char* canonical;
  const char* resolvedApp;  // "" for none
};

class LocaleNameTest : public ::testing::TestWithParam<NameRow> {};

TEST_P(LocaleNameTest, canonicalFormAndResolution) {
  const NameRow& row = GetParam();
  EXPECT_EQ(canonicalLocaleName(row.name), row.canonical) << row.name;
  const auto& family = AppS::family();
  // The resolver gets the family's table as a predicate and tries names on it until one is held.
  // For de_AT there is no table of that name, so the region is dropped and de is found. When
  // nothing fits it answers none, which value_or turns into the empty text that the row uses for
  // this.
  const auto resolved =
      resolveLocaleName(row.name, [&](const QString& c) { return family.hasTableName(c); });
  EXPECT_EQ(resolved.value_or(QString()), row.resolvedApp) << row.name;
}

// Spelling is put right first: en_us becomes en_US and zh-cn becomes zh_CN. There is no catalogue
// named plain zh, so zh, zh_MO and zh_Hant_TW find nothing to fall back on. C becomes en_ISO but
// doesn't fall back to en, unlike en_US. iw keeps its spelling here, while LocaleId turns it into
// he.
INSTANTIATE_TEST_SUITE_P(
    Names, LocaleNameTest,
    ::testing::Values(NameRow{"", "", ""}, NameRow{"C", "en_ISO", ""}, NameRow{"zh", "zh", ""},
                      NameRow{"zh_MO", "zh_MO", ""}, NameRow{"zh_Hant_TW", "zh_Hant_TW", ""},
                      NameRow{"pt_BR", "pt_BR", ""}, NameRow{"iw", "iw", ""},
                      // The region falls away where only the language has a catalogue.
                      NameRow{"de_AT", "de_AT", "de"}, NameRow{"en_us", "en_US", "en"},
                      NameRow{"zh-cn", "zh_CN", "zh_CN"}, NameRow{"zh_TW", "zh_TW", "zh_TW"},
                      NameRow{"en_US", "en_US", "en"}));

TEST(LocaleIdTest, loadNameAndDeprecatedCodes) {
  // A null country leaves no separator behind the language. The load name joins language and
  // country with an underscore, the tag joins language, script and country with hyphens.
  EXPECT_EQ(LocaleId::fromCodes("en", {}, QString()).loadName(), "en");
  EXPECT_EQ(zh("CN").loadName(), "zh_CN");
  // Withdrawn codes are replaced as the locale is built: the language iw becomes he and the
  // country BU becomes MM, so code that reads these fields sees the newer code only.
  EXPECT_EQ(LocaleId::fromCodes("iw").languageCode, "he");
  EXPECT_EQ(LocaleId::fromCodes("my", {}, QString("BU")).countryCode, "MM");
  EXPECT_EQ(LocaleId::fromCodes("zh", "Hant", QString("TW")).languageTag(), "zh-Hant-TW");
}

TEST(CatalogueLoadTest, englishUsRegistersEnglishAndKeepsTheName) {
  // There is no en_US catalogue: the English one is registered as en, while the registry keeps
  // en_US, the name that was asked for. Code that compares the current name must therefore expect
  // the region.
  loadBoth(LocaleId::fromCodes("en", {}, QString("US")));
  EXPECT_EQ(MessageRegistry::instance().currentName(), "en_US");
  EXPECT_TRUE(AppS::family().messagesExistFor("en"));
  // The singular stands for 1 hour, while 0 and 25 take the plural form.
  EXPECT_EQ(AppS().timeHour(1), "1 hour");
  EXPECT_EQ(AppS().timeHour(0), "0 hours");
  EXPECT_EQ(AppS().timeHour(25), "25 hours");
  EXPECT_EQ(AppS().homePageSyncProjectGettingSorties("SN_001", "2", "5"),
            "Reading SN_001. Syncing projects: 2/5");
  // The colon is the full-width character even in the English text, so the comparison needs UTF-8
  // decoding and an ASCII colon wouldn't match.
  EXPECT_EQ(AppS().connectPellarFailFor(), QString::fromUtf8("Reasons："));
}

TEST(CatalogueLoadTest, appFamilyAnswersSharedKeysFirst) {
  loadBoth(LocaleId::fromCodes("en"));
  // The module's own English catalogue has save, custom and delete with a small letter and Open
  // for on, as the Quirks rows show. Capitals and On in the results prove that the app's catalogue
  // answered. deletePoint and the two cors texts come from the module, with the argument filled
  // in.
  EXPECT_EQ(ModuleS().save(), "Save");
  EXPECT_EQ(ModuleS().custom(), "Custom");
  EXPECT_EQ(ModuleS().delete_(), "Delete");
  EXPECT_EQ(ModuleS().on(), "On");
  EXPECT_EQ(ModuleS::lookupByName("on").value_or(""), "On");
  EXPECT_EQ(ModuleS().deletePoint(3), "Delete 3 Point(s)?");
  EXPECT_EQ(ModuleS().corsInputValidLength(2), QString::fromUtf8("Need ≥ 2 Characters"));
  EXPECT_EQ(ModuleS().corsAccessState("Error"), "Account Error");

  // The module's own Chinese entries of these keys are never shown either.
  struct SharedRow {
    const char* country;
    const char* save;
    const char* custom;
    const char* delete_;
    const char* on;
    const char* download;
  };
  // The three regions write custom differently, 自定义, 自訂 and 自定義, so a text left over from the
  // region loaded before is noticed.
  for (const SharedRow& row : {SharedRow{"CN", "保存", "自定义", "删除", "开启", "下载"},
                               SharedRow{"TW", "保存", "自訂", "刪除", "開啟", "下載"},
                               SharedRow{"HK", "保存", "自定義", "刪除", "開啟", "下載"}}) {
    loadBoth(zh(row.country));
    EXPECT_EQ(ModuleS().save(), QString::fromUtf8(row.save)) << row.country;
    EXPECT_EQ(ModuleS().custom(), QString::fromUtf8(row.custom)) << row.country;
    EXPECT_EQ(ModuleS().delete_(), QString::fromUtf8(row.delete_)) << row.country;
    EXPECT_EQ(ModuleS().on(), QString::fromUtf8(row.on)) << row.country;
    // The module's own texts for ok are 确定 and 確定, so OK can only have come from the app. For
    // download both families hold the same Chinese text in zh_CN and zh_TW, and that line can't
    // tell which of them answered.
    EXPECT_EQ(ModuleS::lookupByName("ok").value_or(""), "OK") << row.country;
    EXPECT_EQ(ModuleS::lookupByName("download").value_or(""), QString::fromUtf8(row.download))
        << row.country;
  }
}

TEST(CatalogueLoadTest, moduleChineseTextsAsTheScreensShowThem) {
  loadBoth(zh("CN"));
  EXPECT_EQ(ModuleS().menuCoordinateLibrary(), QString::fromUtf8("坐标点库"));
  EXPECT_EQ(ModuleS().deletePoint(3), QString::fromUtf8("删除3个坐标点？"));
  EXPECT_EQ(ModuleS().corsInputValidLength(8), QString::fromUtf8("需 ≥ 8 个字符"));
  // The state is itself a translated text, passed in as the argument: stateError gives 错误 and the
  // result reads 账号错误.
  EXPECT_EQ(ModuleS().corsAccessState(ModuleS().stateError()), QString::fromUtf8("账号错误"));
  // Two keys with similar meanings and different wording: positioningByInvalid is 无效解 and
  // ttsInvalidPositioning is 无效定位. Neither may stand in for the other.
  EXPECT_EQ(ModuleS().positioningByInvalid(), QString::fromUtf8("无效解"));
  EXPECT_EQ(ModuleS().ttsInvalidPositioning(), QString::fromUtf8("无效定位"));
  EXPECT_EQ(ModuleS::lookupByName("connectKavo", {"RTK"}).value_or(""),
            QString::fromUtf8("连接RTK"));

  loadBoth(zh("TW"));
  EXPECT_EQ(ModuleS().corsInputValidLength(8), QString::fromUtf8("需 ≥ 8 個字元"));
  EXPECT_EQ(ModuleS().loginError(), QString::fromUtf8("登入錯誤"));
  EXPECT_EQ(ModuleS::lookupByName("connectKavo", {"RTK"}).value_or(""),
            QString::fromUtf8("連接RTK"));

  // Hong Kong has its own wording for these two entries: loginError is 登錄錯誤 instead of 登入錯誤, and
  // connectKavo begins with 連線 instead of 連接.
  loadBoth(zh("HK"));
  EXPECT_EQ(ModuleS().loginError(), QString::fromUtf8("登錄錯誤"));
  EXPECT_EQ(ModuleS::lookupByName("connectKavo", {"RTK"}).value_or(""),
            QString::fromUtf8("連線RTK"));
}

// Each accessor key of the module with an argument list for a look-up by name.
std::vector<std::pair<QString, QVariantList>> moduleAccessorKeys();

// The text every accessor key gives in the current language; a key that no
// catalogue answers (the accessor would show its English text) is left out.
std::map<QString, QString> moduleShownTexts() {
  std::map<QString, QString> texts;
  // Each function key comes with the number 3 as its argument, so all languages are compared on
  // equal terms. A look-up without an answer leaves no entry, and the caller finds such keys by
  // counting; a text that is empty would still be entered.
  for (const auto& [key, args] : moduleAccessorKeys()) {
    if (auto text = ModuleS::lookupByName(key, args)) texts[key] = *text;
  }
  return texts;
}

TEST(CatalogueLoadTest, noModuleAccessorFallsBackAndHongKongDiffersOnlyInLogin) {
  const auto keys = moduleAccessorKeys();
  // Pins the size of the list first, so the loops can't pass by going over a list that came out
  // short or empty. The same 167 is expected of the key file in keyListsAndChineseCoverage.
  ASSERT_EQ(keys.size(), 167u);
  std::map<QString, std::map<QString, QString>> shown;
  const std::pair<const char*, LocaleId> languages[] = {{"en", LocaleId::fromCodes("en")},
                                                        {"zh_CN", zh("CN")},
                                                        {"zh_TW", zh("TW")},
                                                        {"zh_HK", zh("HK")}};
  for (const auto& [name, locale] : languages) {
    // The language has to be loaded before its texts are collected, because look-ups answer in
    // whatever language is current. shown keeps them by language and then by key, since the next
    // load replaces the answers.
    loadBoth(locale);
    shown[name] = moduleShownTexts();
    for (const auto& entry : keys) {
      EXPECT_TRUE(shown[name].count(entry.first))
          << entry.first.toStdString() << " falls back to English in " << name;
    }
  }
  // The app's catalogues answer the shared keys, and its zh_HK writes custom its own way.
  const std::set<QString> answeredByTheApp{"custom", "delete", "on", "save"};
  // Shared keys are passed over because their texts say nothing about the module's files; the key
  // is delete, though the accessor is delete_. loginError is the known difference and is checked
  // after the loop. connectKavo differs in the files as well and would need an exception here if
  // it were among the accessor keys.
  for (const auto& [key, text] : shown["zh_HK"]) {
    if (key == "loginError" || answeredByTheApp.count(key)) continue;
    EXPECT_EQ(text, shown["zh_TW"][key]) << key.toStdString();
  }
  EXPECT_NE(shown["zh_HK"]["loginError"], shown["zh_TW"]["loginError"]);
}

TEST(CatalogueLoadTest, chineseLoadedAgainOrSwitchedQuicklyShowsTheLastAsked) {
  loadBoth(zh("CN"));
  // The address of the zh_CN lookup is kept and compared again at the end, to show that loading
  // the language again doesn't build a second one.
  const MessageLookup* simplified = ModuleS::family().findExact("zh_CN");
  ASSERT_TRUE(simplified);
  // All six loads start before the first is awaited.
  std::vector<QCoro::Task<AppS>> appLoads;
  std::vector<QCoro::Task<ModuleS>> moduleLoads;
  // The same language is asked for first and last with zh_TW between them, so the end state is
  // zh_CN only if requests count in the order they were made. A zh_TW load that finishes late must
  // not win. The tasks are moved out of their vectors to be awaited, because a task can be moved
  // but not copied.
  for (const char* country : {"CN", "TW", "CN"}) {
    appLoads.push_back(AppS::load(zh(country)));
    moduleLoads.push_back(ModuleS::load(zh(country)));
  }
  for (auto& load : appLoads) test::await(std::move(load));
  for (auto& load : moduleLoads) test::await(std::move(load));
  EXPECT_EQ(MessageRegistry::instance().currentName(), "zh_CN");
  EXPECT_EQ(ModuleS().loginError(), QString::fromUtf8("登录错误"));
  EXPECT_EQ(ModuleS().delete_(), QString::fromUtf8("删除"));
  EXPECT_EQ(ModuleS::family().findExact("zh_CN"), simplified) << "built once, then kept";
}

// The number in a field's name is the count passed to the accessor: minute1 is timeMinute(1) and
// hour2 is timeHour(2).
struct ChineseRow {
  const char* country;
  const char* minute1;
  const char* day1;
  const char* hour2;
};

class ChineseLoadTest : public ::testing::TestWithParam<ChineseRow> {};

TEST_P(ChineseLoadTest, timeSpansHaveNoOneForm) {
  loadBoth(zh(GetParam().country));
  // No separate singular is expected for a count of 1: the unit follows the digit directly, as in
  // 1天 and 2小时.
  EXPECT_EQ(AppS().timeMinute(1), QString::fromUtf8(GetParam().minute1));
  EXPECT_EQ(AppS().timeDay(1), QString::fromUtf8(GetParam().day1));
  EXPECT_EQ(AppS().timeHour(2), QString::fromUtf8(GetParam().hour2));
  // The name passed in has no effect on the Chinese text, so two different arguments must give
  // equal results.
  EXPECT_EQ(AppS().connectInternet("VEYRUN"), AppS().connectInternet("Pimra"));
  EXPECT_EQ(AppS().connectPellar("SLAM"), AppS().connectPellar("X"));
  // Only a digit is looked for in these two texts, so the wording around it may change with the
  // region.
  EXPECT_TRUE(AppS().requestStatus101().contains('5'));
  EXPECT_TRUE(AppS().requestStatus111().contains('6'));
}

INSTANTIATE_TEST_SUITE_P(Chinese, ChineseLoadTest,
                         ::testing::Values(ChineseRow{"CN", "1分钟", "1天", "2小时"},
                                           ChineseRow{"HK", "1分鐘", "1天", "2小時"},
                                           ChineseRow{"TW", "1分鐘", "1天", "2小時"}));

TEST(CatalogueLoadTest, simplifiedChineseSyncLineAndFirmwareLabel) {
  loadBoth(zh("CN"));
  // Three arguments in reading order: the name goes after 读取架次, then the two numbers are joined by
  // a slash as 2/5. The comma and the colon here are the ASCII ones.
  EXPECT_EQ(AppS().homePageSyncProjectGettingSorties("SN_001", "2", "5"),
            QString::fromUtf8("读取架次SN_001, 正在同步项目: 2/5"));
  // Every app key is transcribed now: no English stands in for a Chinese text.
  EXPECT_EQ(AppS().devUpgradePageLatest(), QString::fromUtf8("最新版本"));
}

TEST(CatalogueLoadTest, unresolvedLocalesShowEnglishUnderTheirName) {
  // None of these three has a catalogue or a language-only one to fall back on, so the texts are
  // English. The registry still records what was asked for, such as zh_MO, so its name alone
  // doesn't say which language is being shown.
  for (const LocaleId& locale : {LocaleId::fromCodes("zh"), zh("MO"), LocaleId::fromCodes("pt")}) {
    loadBoth(locale);
    EXPECT_EQ(MessageRegistry::instance().currentName(), locale.loadName());
    EXPECT_EQ(AppS().cancel(), "Cancel");
  }
}

TEST(CatalogueLoadTest, argumentsStayLiteral) {
  loadBoth(LocaleId::fromCodes("en"));
  // Each value looks like a placeholder or markup, holds a line break, or is a null string.
  // Replacing placeholders one after another in the finished text could expand a {1} that came in
  // with a value; the expected text shows it untouched. The null string leaves nothing between the
  // blank and the stop: Reading . Syncing projects: 1/2.
  for (const QString& value :
       {QString("%1"), QString("{1}"), QString("<b>x</b>"), QString("a\nb"), QString()}) {
    EXPECT_EQ(AppS().homePageSyncProjectGettingSorties(value, "1", "2"),
              "Reading " + value + ". Syncing projects: 1/2");
  }
}

TEST(CatalogueLoadTest, selectPicksCasesAndNeverThrows) {
  loadBoth(LocaleId::fromCodes("en"));
  // A known case gives its own text, whether it is the short word static or the longer
  // RecordPointType.feature. What happens to an unknown one depends on the entry:
  // slamPageControlPointDelete answers the empty text for bogus, while forgetPagePleaseEnterPhone
  // has a general text that fax gets.
  EXPECT_EQ(AppS().slamPageControlPointDelete("static"), "Delete Static Point");
  EXPECT_EQ(AppS().slamPageControlPointDelete("RecordPointType.feature"), "Delete Feature");
  EXPECT_EQ(AppS().slamPageControlPointDelete("bogus"), "");
  EXPECT_EQ(AppS().forgetPagePleaseEnterPhone("fax"), "Please enter your account");
  // The case is picked by a number here, 1 or 2, through the look-up by name. The blank at the end
  // belongs to the text.
  EXPECT_EQ(AppS::lookupByName("settingsPageDeviceUsbModeType", {1}), "usb-net ");
  EXPECT_EQ(AppS::lookupByName("settingsPageDeviceUsbModeType", {2}), "usb-massive-storage ");
}

TEST(CatalogueLoadTest, keysMatchExactly) {
  loadBoth(LocaleId::fromCodes("en"));
  // A different first letter or a blank at the end is enough to miss the key; nothing is trimmed
  // or folded.
  EXPECT_TRUE(AppS::lookupByName("aboutPageCurrent"));
  EXPECT_FALSE(AppS::lookupByName("AboutPageCurrent"));
  EXPECT_FALSE(AppS::lookupByName("aboutPageCurrent "));
}

// A registry and families of their own, with loaders the test releases in any order.
TEST(LoadOrderTest, overtakenCompletionIsIgnoredAndAppFamilyStaysFirst) {
  MessageRegistry registry;
  std::vector<std::shared_ptr<bool>> pending;
  // Takes the place of the real loader: each load adds a flag to pending and then polls it every
  // millisecond until the test sets it. The flag is shared, because the coroutine and the vector
  // both hold it and the vector may move its elements as it grows. pending itself is used only
  // before the first wait.
  auto gated = [&pending](QString) -> QCoro::Task<> {
    auto released = std::make_shared<bool>(false);
    pending.push_back(released);
    while (!*released) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
  };
  // The number is the family's rank in look-ups: 0 for the app is asked before 1 for the module,
  // although the module's family is created first here.
  CatalogueFamily module(registry, 1, ModuleS::catalogueTable(), gated);
  CatalogueFamily app(registry, 0, AppS::catalogueTable(), gated);
  auto moduleEn = module.load(LocaleId::fromCodes("en"));
  auto appEn = app.load(LocaleId::fromCodes("en"));
  auto appTw = app.load(zh("TW"));
  // All three loaders must have started, in the order of the calls: 0 is the module's English, 1
  // the app's English, 2 the app's zh_TW. The releases below rely on these positions.
  ASSERT_EQ(pending.size(), 3u);
  *pending[0] = true;  // the module's English registers before any app catalogue
  EXPECT_TRUE(test::await(std::move(moduleEn)));
  *pending[2] = true;  // zh_TW, asked last, completes before the app's English
  EXPECT_TRUE(test::await(std::move(appTw)));
  *pending[1] = true;
  // The app's English was asked for before zh_TW but finishes after it, so its load returns false
  // and the current name stays zh_TW. The module's English, asked for earlier still, was accepted
  // because nothing newer had been applied when it finished.
  EXPECT_FALSE(test::await(std::move(appEn))) << "an overtaken load must not apply";
  EXPECT_EQ(registry.currentName(), "zh_TW");
  // A fresh ticket makes this the newest request, so the switch to en is accepted. save then reads
  // Save, the app's text, so the app's English catalogue is there even though its own load was
  // overtaken; the module's would read save.
  EXPECT_TRUE(registry.applyLoad(registry.takeLoadTicket(), "en"));
  EXPECT_EQ(registry.lookup("save", {}).value_or(""), "Save") << "the app's family answers first";
}

// Look-ups from worker threads while the UI thread switches the language back and forth.
TEST(RegistryThreadsTest, lookupsFromWorkersSeeOneLanguageOrTheOther) {
  MessageRegistry registry;
  CatalogueFamily app(registry, 0, AppS::catalogueTable());
  // Both languages are loaded before any worker starts, so the loop below only switches between
  // names that are ready. The name and the text of each are remembered, and the two texts must
  // differ or the test would prove nothing.
  ASSERT_TRUE(test::await(app.load(LocaleId::fromCodes("en"))));
  const QString englishName = registry.currentName();
  const QString english = registry.lookup("save", {}).value_or("");
  ASSERT_TRUE(test::await(app.load(zh("CN"))));
  const QString chineseName = registry.currentName();
  const QString chinese = registry.lookup("save", {}).value_or("");
  ASSERT_NE(english, chinese);

  constexpr int rounds = 20000;
  // The workers only count, in an atomic number that is checked once after they have ended. A
  // look-up without an answer counts as wrong too: at no moment of a switch may the text be
  // missing.
  std::atomic<int> unexpected{0};
  std::vector<std::thread> workers;
  for (int worker = 0; worker < 4; ++worker) {
    // The lambda uses the locals by reference, which holds because all workers are joined before
    // the function ends. Four workers make 20000 look-ups each, 80000 in all.
    workers.emplace_back([&] {
      for (int round = 0; round < rounds; ++round) {
        const auto text = registry.lookup("save", {});
        if (!text || (*text != english && *text != chinese)) ++unexpected;
      }
    });
  }
  for (int round = 0; round < rounds; ++round) {
    // A ticket is taken for every switch, as a request overtaken by a newer one would be refused.
    // Even rounds set English and odd rounds Chinese, so the last, 19999, leaves Chinese.
    registry.applyLoad(registry.takeLoadTicket(), round % 2 == 0 ? englishName : chineseName);
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(unexpected.load(), 0);
}

TEST(DelegateTest, supportedLanguages) {
  const AppLocalizationDelegate app;
  const kavo::l10n::AppLocalizationsDelegate module;
  // Only the language counts for support, not the region: zh_MO is accepted although it has no
  // catalogue and shows English, and en_GB is accepted too. Supported therefore doesn't mean that
  // a translated text is shown.
  EXPECT_TRUE(app.isSupported(zh("MO")));
  EXPECT_TRUE(app.isSupported(LocaleId::fromCodes("en", {}, QString("GB"))));
  EXPECT_FALSE(app.isSupported(LocaleId::fromCodes("pt")));
  EXPECT_FALSE(app.isSupported(LocaleId::fromCodes("he")));
  EXPECT_FALSE(app.shouldReload(app));
  // The delegate's own list must agree with its test: each code it offers is one it accepts.
  for (const QString& code : kavo::l10n::AppLocalizationsDelegate::supportedLanguageCodes()) {
    EXPECT_TRUE(module.isSupported(LocaleId::fromCodes(code))) << code.toStdString();
  }
  EXPECT_EQ(AppLocalizationDelegate::supportedLocales().size(), 13u);
}

// Our one-form choice against ICU's category "one".
TEST(PluralRulesTest, agreesWithIcu) {
  for (const char* language :
       {"en", "de", "es", "fr", "it", "ru", "uk", "ar", "ja", "ko", "zh", "pt"}) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(icu::Locale(language), status));
    ASSERT_TRUE(U_SUCCESS(status)) << language;
    // Fractions are tried beside the whole numbers from 0 to 200, as languages treat them
    // differently: French uses the singular for 0, 0.5 and 1.5, English for none of these. With
    // 201 whole numbers and four fractions there are 205 counts per language.
    std::vector<double> counts{0.5, 1.5, 2.5, 21.5};
    for (int n = 0; n <= 200; ++n) counts.push_back(n);
    for (double count : counts) {
      icu::UnicodeString category = rules->select(count);
      // ICU has no category one for Japanese, Korean or Chinese, where every count is other, but
      // ours answers true for exactly 1 there too, as the ja check after the loop shows. Hence the
      // added condition.
      const bool icuOne = category == icu::UnicodeString("one") || count == 1.0;
      if (QString(language) == "pt") continue;  // not one of ours: no rules
      EXPECT_EQ(takesOneForm(count, QString::fromLatin1(language)), icuOne)
          << language << " " << count;
    }
  }
  // Edges outside the ICU comparison: a negative count and one that is not a number don't take the
  // one form. A region in the name is ignored: 21 under uk_UA follows the Ukrainian rule, where
  // whole numbers ending in 1 but not in 11 take it.
  EXPECT_FALSE(takesOneForm(-1, u"ru"));
  EXPECT_FALSE(takesOneForm(std::numeric_limits<double>::quiet_NaN(), u"fr"));
  EXPECT_TRUE(takesOneForm(1.0, u"ja"));
  EXPECT_TRUE(takesOneForm(21, u"uk_UA"));
}

// Returns the root object of a JSON file. A file that can't be opened is recorded as a failure and
// gives an empty object. Text that is not valid JSON, or whose root isn't an object, gives an
// empty one without a failure here, so it is the checks on counts and texts that notice it.
QJsonObject readJson(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return QJsonDocument::fromJson(file.readAll()).object();
}

TEST(CatalogueDataTest, keyListsAndChineseCoverage) {
  const QString intl = QString(VEYRUN_INTL_DIR);
  const auto appKeys = readJson(intl + "/keys.json")["keys"].toArray();
  // Count, first key and last key are fixed here, so adding or removing keys, or moving another
  // one to either end, needs a change in this test too.
  ASSERT_EQ(appKeys.size(), 827);
  EXPECT_EQ(appKeys.first().toObject()["key"].toString(), "Personal_Info");
  EXPECT_EQ(appKeys.last().toObject()["key"].toString(), "wlanDisabled");
  int accessors = 0;
  // Adding a bool counts the entries whose accessor flag is true; a key without the flag counts as
  // 0.
  for (const auto& k : appKeys) accessors += k.toObject()["accessor"].toBool();
  EXPECT_EQ(accessors, 638);
  const auto moduleKeys = readJson(QString(VEYRUN_KAVO_L10N_DIR) + "/keys.json")["keys"].toArray();
  int moduleAccessors = 0;
  for (const auto& k : moduleKeys) moduleAccessors += k.toObject()["accessor"].toBool();
  EXPECT_EQ(moduleKeys.size(), 265);
  EXPECT_EQ(moduleAccessors, 167);

  const QJsonObject cn = readJson(intl + "/messages_zh_CN.json");
  const QJsonObject hk = readJson(intl + "/messages_zh_HK.json");
  const QJsonObject tw = readJson(intl + "/messages_zh_TW.json");
  struct PartCounts {
    int keys = 0;
    int accessors = 0;
    int differing = 0;  // zh_HK and zh_TW
  };
  // Each row gives keys, accessors and differing entries: {43, 32, 5} stands for 43 keys, 32 of
  // them accessors, and 5 with different texts in zh_HK and zh_TW. The key counts add up to 827
  // and the accessor counts to 638, the totals checked above, so a key moved to another part
  // changes two rows.
  const std::map<QString, PartCounts> expected{{"7.103", {43, 32, 5}},   {"7.104", {86, 64, 12}},
                                               {"7.105", {60, 50, 0}},   {"7.106", {119, 72, 23}},
                                               {"7.107", {103, 70, 11}}, {"7.108", {118, 89, 39}},
                                               {"7.109", {82, 68, 26}},  {"7.110", {89, 67, 24}},
                                               {"7.111", {91, 90, 0}},   {"7.114", {36, 36, 11}}};
  std::map<QString, PartCounts> counted;
  for (const auto& k : appKeys) {
    const QString key = k.toObject()["key"].toString();
    const QString part = k.toObject()["part"].toString();
    if (!expected.count(part)) continue;
    // Taken by reference, and made with zeros at the first key of a part, so the counts gather in
    // the map.
    PartCounts& counts = counted[part];
    ++counts.keys;
    counts.accessors += k.toObject()["accessor"].toBool();
    EXPECT_FALSE(cn[key].isNull()) << key.toStdString() << " is null in zh_CN";
    EXPECT_FALSE(hk[key].isNull()) << key.toStdString() << " is null in zh_HK";
    EXPECT_FALSE(tw[key].isNull()) << key.toStdString() << " is null in zh_TW";
    if (hk[key] != tw[key]) ++counts.differing;
  }
  // Goes over the expected parts and not the counted ones, so a part that has lost all its keys is
  // compared as zeros and not passed over.
  for (const auto& [part, counts] : expected) {
    EXPECT_EQ(counted[part].differing, counts.differing) << part.toStdString();
    EXPECT_EQ(counted[part].keys, counts.keys) << part.toStdString();
    EXPECT_EQ(counted[part].accessors, counts.accessors) << part.toStdString();
  }
}

// The four languages whose files must be there; moduleCatalogue records a failure for a missing
// one. The further languages below are looked for first.
const char* const moduleLanguages[] = {"en", "zh_CN", "zh_HK", "zh_TW"};
const char* const moduleChinese[] = {"zh_CN", "zh_HK", "zh_TW"};

QJsonArray moduleKeyList() {
  return readJson(QString(VEYRUN_KAVO_L10N_DIR) + "/keys.json")["keys"].toArray();
}

// language is the part of the file name behind messages_, such as zh_CN or uk. The texts come
// straight from the file, with {1} unfilled and before the app's family can answer for a shared
// key.
QJsonObject moduleCatalogue(const QString& language) {
  return readJson(QString(VEYRUN_KAVO_L10N_DIR) + "/messages_" + language + ".json");
}

std::vector<std::pair<QString, QVariantList>> moduleAccessorKeys() {
  std::vector<std::pair<QString, QVariantList>> keys;
  for (const auto& value : moduleKeyList()) {
    const QJsonObject key = value.toObject();
    if (!key["accessor"].toBool()) continue;
    // A key with parameters gets a single argument, the number 3, whatever it is used for:
    // deletePoint shows a count and connectKavo a name, and both put it in as text. The test below
    // makes sure that exactly the four named keys have parameters.
    const bool takesOne = !key["params"].toArray().isEmpty();
    keys.emplace_back(key["key"].toString(), takesOne ? QVariantList{3} : QVariantList{});
  }
  return keys;
}

TEST(CatalogueDataTest, moduleFilesHoldTheKeyListAndOneArgumentInTheFourFunctions) {
  std::set<QString> keys;
  std::set<QString> functions;
  for (const auto& value : moduleKeyList()) {
    const QJsonObject key = value.toObject();
    keys.insert(key["key"].toString());
    if (!key["params"].toArray().isEmpty()) functions.insert(key["key"].toString());
    EXPECT_FALSE(key.contains("englishGiven"))
        << key["key"].toString().toStdString() << " is still marked as not given";
  }
  // The set holds each key once, so 265 here together with the 265 list entries counted in
  // keyListsAndChineseCoverage means that no key is listed twice.
  ASSERT_EQ(keys.size(), 265u);
  EXPECT_EQ(functions, (std::set<QString>{"connectKavo", "corsAccessState", "corsInputValidLength",
                                          "deletePoint"}));
  for (const char* language : moduleLanguages) {
    const QJsonObject catalogue = moduleCatalogue(language);
    // The two loops check both directions: nothing in the file that isn't in the key list, and a
    // text in the file for each key of the list.
    for (const QString& key : catalogue.keys()) {
      EXPECT_TRUE(keys.count(key)) << language << ": " << key.toStdString() << " is no key";
    }
    for (const QString& key : keys) {
      const QJsonValue entry = catalogue[key];
      if (!entry.isString()) {
        // Recorded without ending the test, so one run names every key that lacks a text; a null
        // entry is treated like a missing one.
        ADD_FAILURE() << language << ": " << key.toStdString() << " has no text";
        continue;
      }
      const QString text = entry.toString();
      const bool isFunction = functions.count(key) > 0;
      // {1} has to stand once in a function and nowhere else. Counting the bare brace as well
      // rules out other placeholders: a text with {1} and {2} has one {1} but two braces.
      EXPECT_EQ(text.count(QStringLiteral("{1}")), isFunction ? 1 : 0)
          << language << ": " << key.toStdString();
      EXPECT_EQ(text.count('{'), isFunction ? 1 : 0) << language << ": " << key.toStdString();
    }
  }
}

TEST(CatalogueDataTest, moduleHongKongCopiesTaiwanButForTwoEntries) {
  const QJsonObject hk = moduleCatalogue("zh_HK");
  const QJsonObject tw = moduleCatalogue("zh_TW");
  std::set<QString> differing;
  for (const QString& key : tw.keys()) {
    // Compares raw JSON values, so {1} is part of the text and connectKavo shows up here without
    // any argument filled in.
    if (hk[key] != tw[key]) differing.insert(key);
  }
  for (const QString& key : differing) {
    EXPECT_TRUE(key == "connectKavo" || key == "loginError")
        << key.toStdString() << " differs between zh_HK and zh_TW";
  }
  // The loop alone would also pass if the two files were equal; the four texts below make sure
  // that both entries really differ.
  EXPECT_EQ(hk["connectKavo"].toString(), QString::fromUtf8("連線{1}"));
  EXPECT_EQ(hk["loginError"].toString(), QString::fromUtf8("登錄錯誤"));
  EXPECT_EQ(tw["connectKavo"].toString(), QString::fromUtf8("連接{1}"));
  EXPECT_EQ(tw["loginError"].toString(), QString::fromUtf8("登入錯誤"));
}

TEST(CatalogueDataTest, moduleChineseLineBreaksOnlyInTheUpgradeDescription) {
  for (const char* language : moduleChinese) {
    const QJsonObject catalogue = moduleCatalogue(language);
    for (const QString& key : catalogue.keys()) {
      const int breaks = int(catalogue[key].toString().count('\n'));
      // The three lines of upgradeDescription need two breaks; a break in any other Chinese text
      // fails, menuCoordinateSystem included, which has one in uk, for example.
      EXPECT_EQ(breaks, key == "upgradeDescription" ? 2 : 0)
          << language << ": " << key.toStdString();
    }
  }
}

// text is the entry as the file holds it, so blanks at the end count and {1} stays as it is.
struct ModuleTextRow {
  const char* language;
  const char* key;
  const char* text;
};

class ModuleTextDataTest : public ::testing::TestWithParam<ModuleTextRow> {};

// Reads the file and not the loaded language, so it sees the module's text even for keys the app
// answers: the English on is Open here and On through the accessor. A missing key reads as an
// empty text and fails the comparison.
TEST_P(ModuleTextDataTest, standsAsQuoted) {
  const ModuleTextRow& row = GetParam();
  EXPECT_EQ(moduleCatalogue(row.language)[row.key].toString(), QString::fromUtf8(row.text))
      << row.language << ": " << row.key;
}

// These rows hold the texts to the letter, including where two keys share one: zh_CN has 名称正序 for
// both sortByName and sortByNameReverse, and 静态站 for both menuStaticMeasurement and ttsCustom. The
// English text of coordinateSystemNameOfENU is ENZ. A change to any of them in the files has to be
// made here too.
INSTANTIATE_TEST_SUITE_P(
    Quirks, ModuleTextDataTest,
    ::testing::Values(
        ModuleTextRow{"en", "exporting", "Exporting ... "},
        ModuleTextRow{"en", "coordinateSystemNameOfENU", "ENZ"},
        ModuleTextRow{"en", "corsInputValidLength", "Need ≥ {1} Characters"},
        ModuleTextRow{"en", "targetEllipsoid", "target ellipsoid"},
        ModuleTextRow{"en", "custom", "custom"}, ModuleTextRow{"en", "delete", "delete"},
        ModuleTextRow{"en", "on", "Open"}, ModuleTextRow{"en", "save", "save"},
        ModuleTextRow{"en", "cancel", "Cancel"}, ModuleTextRow{"en", "download", "Download"},
        ModuleTextRow{"en", "ok", "OK"}, ModuleTextRow{"en", "connectKavo", "Connect to {1}"},
        ModuleTextRow{"en", "pdop", "PDOP"}, ModuleTextRow{"zh_CN", "apn", "APN"},
        ModuleTextRow{"zh_TW", "apn", "APN"}, ModuleTextRow{"zh_HK", "apn", "APN"},
        ModuleTextRow{"zh_CN", "pdop", "PDOP"}, ModuleTextRow{"zh_TW", "pdop", "PDOP"},
        ModuleTextRow{"zh_HK", "pdop", "PDOP"},
        ModuleTextRow{"zh_CN", "corsInputValidLength", "需 ≥ {1} 个字符"},
        ModuleTextRow{"zh_CN", "deletePoint", "删除{1}个坐标点？"},
        ModuleTextRow{"zh_CN", "apnConfigHintContent", "KAVO的APN参数可能不正确，去更改？"},
        ModuleTextRow{"zh_CN", "apnConfigHintTitle", "APN 参数异常"},
        ModuleTextRow{"zh_CN", "exportPathPrefixIos", "我的 iPhone/"},
        ModuleTextRow{"zh_TW", "exportPathPrefixIos", "我的 iPhone/"},
        ModuleTextRow{"zh_CN", "exporting", "导出中..."}, ModuleTextRow{"zh_CN", "apply", "套用"},
        ModuleTextRow{"zh_TW", "apply", "套用"}, ModuleTextRow{"zh_CN", "sortByName", "名称正序"},
        ModuleTextRow{"zh_CN", "sortByNameReverse", "名称正序"},
        ModuleTextRow{"zh_TW", "sortByName", "名稱正序"},
        ModuleTextRow{"zh_HK", "sortByNameReverse", "名稱正序"},
        ModuleTextRow{"zh_CN", "upgradeTitleForKavoBoard", "RTK板卡固件"},
        ModuleTextRow{"zh_TW", "upgradeTitleForKavoBoard", "RTK板卡固件"},
        ModuleTextRow{"zh_HK", "upgradeTitleForKavoBoard", "RTK板卡固件"},
        ModuleTextRow{"zh_CN", "upgradeTitleForKavo100", "RTK 固件"},
        ModuleTextRow{"zh_TW", "upgradeTitleForKavo100", "RTK 韌體"},
        ModuleTextRow{"zh_HK", "upgradeTitleForKavo100", "RTK 韌體"},
        ModuleTextRow{"zh_CN", "menuStaticMeasurement", "静态站"},
        ModuleTextRow{"zh_TW", "menuStaticMeasurement", "靜態站"},
        ModuleTextRow{"zh_CN", "menuCoordinateSystem", "坐标系统"},
        ModuleTextRow{"zh_TW", "menuCoordinateSystem", "坐標系統"},
        ModuleTextRow{"zh_CN", "ttsCustom", "静态站"},
        ModuleTextRow{"zh_TW", "positioningByInvalid", "無效解"},
        ModuleTextRow{"zh_TW", "ttsInvalidPositioning", "無效定位"},
        ModuleTextRow{"zh_TW", "pointOfBaseStation", "基地台點"},
        ModuleTextRow{"zh_CN", "cancel", "取消"}, ModuleTextRow{"zh_CN", "download", "下载"},
        ModuleTextRow{"zh_TW", "download", "下載"}, ModuleTextRow{"zh_CN", "ok", "确定"},
        ModuleTextRow{"zh_TW", "ok", "確定"}));

// The module's further languages: each one present in the data folder is checked.
// How a language's texts begin: as its own rule, or with a capital where the
// English text has one, or with a capital always.
enum class CaseRule { Free, CapitalWhereEnglishHasOne, SmallWhereEnglishHasOne, CapitalAlways };

// What the tests need to know of one further language beyond its file: the fixed pieces around
// each function's argument and the exceptions to the general rules. The table below fills it by
// position, so the order of the fields can't change without changing all nine rows.
struct FurtherModuleLanguage {
  // Serves both as the language code for the locale and as the ending of the file name.
  const char* name;
  // The pieces of the four functions, before and after the argument.
  const char* connectBefore;
  // Empty where the argument closes the sentence, as in uk; in ko and ja the piece before it is
  // empty instead.
  const char* connectAfter;
  // There is no second piece, because the argument of corsAccessState ends the text in each of
  // these languages.
  const char* accountBefore;
  const char* lengthBefore;
  const char* lengthAfter;
  const char* deleteBefore;
  const char* deleteAfter;
  // Line breaks expected in menuCoordinateSystem and, in the next field, in upgradeDescription.
  // Arabic has none in the first and Japanese none in the second; elsewhere the numbers are 1 and
  // 2.
  int coordinateSystemBreaks;
  int upgradeDescriptionBreaks;
  // Keys whose text is the English one on purpose.
  std::set<QString> englishEqual;
  // Keys whose own text has no letter of the language's script.
  std::set<QString> latinOnly;
  // Free switches the check of first letters off, so smallBeginnings has a meaning only with one
  // of the other three rules.
  CaseRule caseRule = CaseRule::Free;
  // Keys that begin with a small letter against the case rule.
  std::set<QString> smallBeginnings;
  // Keys that end with a full stop where the English text has none.
  std::set<QString> addedFullStops;
};

// englishEqual works both ways: a key in it must equal the English text and one outside it must
// not, so a later translation of an entry means taking its key out. smallBeginnings is used for
// ru, it and fr, the languages with a case rule, and ru is the only one with addedFullStops, so
// full stops are checked for no other.
const FurtherModuleLanguage furtherModuleLanguages[] = {
    {"uk",
     "Підключити до ",
     "",
     "Обліковий запис ",
     "Потрібно ≥ ",
     " символів",
     "Видалити ",
     " точку(и)?",
     1,
     2,
     {"coordinateSystemNameOfBLH", "exportFormatBlh", "coordinateSystemNameOfECEF",
      "coordinateSystemNameOfENU", "exportFormatAll", "exportFormatEnu", "menuApn",
      "menuCorsSettings", "pdop", "projectionModeByUtm"},
     {},
     CaseRule::Free,
     {},
     {}},
    {"ru",
     "Подключиться к ",
     "",
     "Аккаунт ",
     "Нужно ≥ ",
     " символов",
     "Удалить ",
     " точек?",
     1,
     2,
     {"pdop"},
     {},
     CaseRule::CapitalWhereEnglishHasOne,
     {"download", "heightFitting", "projectionModeByGauss", "samplingConstellation", "stripFitting",
      "surfaceFitting", "upgradeTitleForKavo100"},
     {"content",
      "creator",
      "currentMark",
      "exportButtonTextError",
      "exportButtonTextSuccess",
      "firmwareIsLatest",
      "none",
      "notExist",
      "ok",
      "positioningBySinglePoint",
      "projectionModeByGauss3",
      "projectionModeByGauss6",
      "scanning",
      "start",
      "startWork",
      "stateNormal",
      "takePhoto",
      "ttsDeviceDisconnected",
      "upgradeConfirm",
      "upgradeDescription",
      "exporting"}},
    {"ko",
     "",
     "에 연결하기",
     "계정 ",
     "≥ ",
     " 자 필요",
     "",
     " 개의 좌표점을 삭제하시겠습니까?",
     1,
     2,
     {"download"},
     {"download"},
     CaseRule::Free,
     {},
     {}},
    {"ja",
     "",
     "に接続する",
     "アカウント",
     "≧",
     "文字が必要です",
     "",
     " 点を削除しますか？",
     1,
     0,
     {"download", "positioningMode", "ok"},
     {"exportPathPrefixIos", "coordinateSystemNameOfBLH", "exportFormatBlh"},
     CaseRule::Free,
     {},
     {}},
    {"it",
     "Collegarsi a ",
     "",
     "Account ",
     "Hai bisogno di ≥ ",
     " caratteri",
     "Eliminare ",
     " punto?",
     1,
     2,
     {"coordinate",
      "coordinateSystemNameOfBLH",
      "coordinateSystemNameOfECEF",
      "coordinateSystemNameOfENU",
      "currentMark",
      "download",
      "exportFormatAll",
      "exportFormatBlh",
      "exportFormatEnu",
      "fixedFitting",
      "heightFitting",
      "menuApn",
      "menuCoordinateLibrary",
      "menuCorsSettings",
      "menuLabelFile",
      "parametersDatum",
      "parametersFour",
      "parametersModel",
      "parametersSeven",
      "password",
      "pdop",
      "pointOfBaseStation",
      "pointOfInput",
      "positioningByFloating",
      "positioningByPseudorange",
      "projectionModeByUtm",
      "samplingConstellation",
      "satellite",
      "corsAccessState"},
     {},
     CaseRule::SmallWhereEnglishHasOne,
     {"cancel", "data", "measuring", "ok", "on"},
     {}},
    {"fr",
     "Connexion ",
     "",
     "Paramètres ",
     "≥ ",
     " caractères requis",
     "Voulez vous supprimer ",
     " points ?",
     1,
     2,
     {"coordinateSystemNameOfBLH",
      "coordinateSystemNameOfECEF",
      "coordinateSystemNameOfENU",
      "exportFormatAll",
      "exportFormatBlh",
      "exportFormatEnu",
      "latitude",
      "longitude",
      "menuPointMeasurement",
      "ok",
      "parametersDatum",
      "parametersProjection",
      "pdop",
      "pointOfBaseStation",
      "positioningByPseudorange",
      "projectionModeByUtm",
      "satellite",
      "total",
      "xyFittingRotation",
      "xyFittingXTranslationM",
      "xyFittingYTranslationM"},
     {},
     CaseRule::CapitalAlways,
     {"disconnected", "download"},
     {}},
    {"es",
     "Conectar ",
     "",
     "Cuenta ",
     "Se necesitan ≥ ",
     ", caracteres",
     "¿Eliminar ",
     " punto(s)?",
     1,
     2,
     {"coordinateSystemNameOfBLH", "coordinateSystemNameOfECEF", "coordinateSystemNameOfENU",
      "exportButtonTextSuccess", "exportFormatBlh", "exportFormatEnu", "manual", "menuApn",
      "menuCorsSettings", "parametersDatum", "pdop", "pointOfBaseStation", "pointOfControl",
      "positioningBySinglePoint", "projectionModeByUtm", "stateError", "total"},
     {},
     CaseRule::Free,
     {},
     {}},
    {"de",
     "Verbindung zu ",
     " herstellen",
     "Konto ",
     "Need ≥ ",
     " Zeichen",
     "",
     " Punkt(e) löschen?",
     1,
     2,
     {"connectPort",
      "coordinateSystemNameOfBLH",
      "coordinateSystemNameOfECEF",
      "coordinateSystemNameOfENU",
      "exportButtonTextSuccess",
      "exportFormatAll",
      "exportFormatBlh",
      "exportFormatEnu",
      "import",
      "menuApn",
      "menuCoordinateLibrary",
      "menuCorsSettings",
      "mountPoint",
      "ok",
      "parametersDatum",
      "pdop",
      "pointName",
      "positioningByFloating",
      "projectionModeByUtm",
      "start",
      "xyFittingRotation"},
     {},
     CaseRule::Free,
     {},
     {}},
    {"ar",
     "اتصل بـ ",
     "",
     "الحساب ",
     "تحتاج ≥ ",
     " حرفًا",
     "حذف ",
     " من النقاط؟",
     0,
     2,
     {},
     {},
     CaseRule::Free,
     {},
     {}},
};

// A language without a file is passed over by the tests that ask this, so a row of the table may
// come before its catalogue.
bool moduleLanguagePresent(const char* name) {
  return QFile::exists(QString(VEYRUN_KAVO_L10N_DIR) + "/messages_" + name + ".json");
}

// Repeats the alphabet until the length is reached: 28 gives a to z and then ab. Neighbouring
// letters differ, so a cut or a shifted piece shows up in the comparison.
QString longArgument(int length) {
  QString text;
  for (int i = 0; i < length; ++i) text += QChar(u'a' + i % 26);
  return text;
}

TEST(FurtherModuleCatalogueTest, functionsJoinTheirPiecesAndTheArgumentLiterally) {
  // Arguments that could upset a text built from pieces: nothing at all, something that looks like
  // a placeholder or markup, a line break, and 200 and 10000 letters, to show that none is cut.
  const QStringList texts{"", "{1}<b>x</b>", "%1\nline", longArgument(200), longArgument(10000)};
  for (const FurtherModuleLanguage& language : furtherModuleLanguages) {
    if (!moduleLanguagePresent(language.name)) continue;
    loadBoth(LocaleId::fromCodes(QString::fromLatin1(language.name)));
    // A look-up without an answer gives a marker text that matches none of the expected ones, so a
    // missing entry fails as a comparison instead of ending the test.
    const auto call = [](const char* key, const QVariant& argument) {
      return ModuleS::lookupByName(QString::fromLatin1(key), {argument}).value_or("<none>");
    };
    const QString deleteBefore = QString::fromUtf8(language.deleteBefore);
    const QString deleteAfter = QString::fromUtf8(language.deleteAfter);
    const QString lengthBefore = QString::fromUtf8(language.lengthBefore);
    const QString lengthAfter = QString::fromUtf8(language.lengthAfter);
    // The pieces are the same for each count, so there are no plural forms here: uk gives Видалити
    // 1 точку(и)? and Видалити 10 точку(и)?. The look-up by name and the accessor must agree on
    // it.
    for (int count : {0, 1, 2, 10}) {
      const QString digits = QString::number(count);
      EXPECT_EQ(call("deletePoint", count), deleteBefore + digits + deleteAfter) << language.name;
      EXPECT_EQ(ModuleS().deletePoint(count), deleteBefore + digits + deleteAfter) << language.name;
      EXPECT_EQ(ModuleS().corsInputValidLength(count), lengthBefore + digits + lengthAfter)
          << language.name;
    }
    for (const QString& text : texts) {
      // The argument goes between the two pieces in every language, also where one is empty: with
      // RTK, de gives Verbindung zu RTK herstellen and ja gives RTKに接続する.
      EXPECT_EQ(call("connectKavo", text), QString::fromUtf8(language.connectBefore) + text +
                                               QString::fromUtf8(language.connectAfter))
          << language.name;
      EXPECT_EQ(ModuleS().corsAccessState(text), QString::fromUtf8(language.accountBefore) + text)
          << language.name;
    }
  }
}

TEST(FurtherModuleCatalogueTest, everyKeyHasItsOwnTextInTheLanguagesScript) {
  const QJsonObject english = moduleCatalogue("en");
  for (const FurtherModuleLanguage& language : furtherModuleLanguages) {
    if (!moduleLanguagePresent(language.name)) continue;
    const QJsonObject catalogue = moduleCatalogue(language.name);
    // An object's keys come sorted, so the lists are equal exactly when both files hold the same
    // keys, whatever their order in the file.
    EXPECT_EQ(catalogue.keys(), english.keys()) << language.name;
    const QString name = QString::fromLatin1(language.name);
    for (const QString& key : english.keys()) {
      const QJsonValue entry = catalogue[key];
      ASSERT_TRUE(entry.isString()) << language.name << ": " << key.toStdString();
      const QString text = entry.toString();
      EXPECT_FALSE(text.isEmpty()) << language.name << ": " << key.toStdString();
      // Such a key is done once it equals the English text: the script check after it would reject
      // PDOP in a Ukrainian catalogue.
      if (language.englishEqual.count(key)) {
        EXPECT_EQ(text, english[key].toString()) << language.name << ": " << key.toStdString();
        continue;
      }
      EXPECT_NE(text, english[key].toString())
          << language.name << ": " << key.toStdString() << " is left in English";
      // Starts as true for the keys that are allowed to have no letter of the script, such as
      // those reading WGS84 in ja.
      bool ownScript = language.latinOnly.count(key) > 0;
      // One letter of the language's own script is enough, so names such as RTK or Bluetooth may
      // stand beside it. For it, fr, es and de the script says nothing, as they share it with
      // English, and any character passes.
      for (const QChar c : text) {
        const auto script = c.script();
        if (name == "uk" || name == "ru")
          ownScript |= script == QChar::Script_Cyrillic;
        else if (name == "ko")
          ownScript |= script == QChar::Script_Hangul;
        else if (name == "ja")
          ownScript |= script == QChar::Script_Han || script == QChar::Script_Hiragana ||
                       script == QChar::Script_Katakana;
        else if (name == "ar")
          ownScript |= script == QChar::Script_Arabic;
        else
          ownScript = true;
        // No directional or invisible control stands in any text.
        EXPECT_NE(c.category(), QChar::Other_Format) << language.name << ": " << key.toStdString();
      }
      EXPECT_TRUE(ownScript) << language.name << ": " << key.toStdString()
                             << " has no letter of the language's script";
    }
    EXPECT_EQ(catalogue["menuCoordinateSystem"].toString().count('\n'),
              language.coordinateSystemBreaks)
        << language.name;
    EXPECT_EQ(catalogue["upgradeDescription"].toString().count('\n'),
              language.upgradeDescriptionBreaks)
        << language.name;
    // The two keys left out were compared with the numbers of breaks in the table just above; in
    // every other text a break fails.
    for (const QString& key : english.keys()) {
      if (key == "menuCoordinateSystem" || key == "upgradeDescription") continue;
      EXPECT_FALSE(catalogue[key].toString().contains('\n'))
          << language.name << ": " << key.toStdString();
    }
  }
}

TEST(FurtherModuleCatalogueTest, beginningsAndFullStopsFollowEachLanguagesRule) {
  const QJsonObject english = moduleCatalogue("en");
  for (const FurtherModuleLanguage& language : furtherModuleLanguages) {
    if (!moduleLanguagePresent(language.name)) continue;
    const QJsonObject catalogue = moduleCatalogue(language.name);
    for (const QString& key : english.keys()) {
      const QString text = catalogue[key].toString();
      const QString englishText = english[key].toString();
      // front() needs at least one character, so empty texts are passed over.
      if (text.isEmpty() || englishText.isEmpty()) continue;
      // Only cased letters can be small: for a digit or a sign such as ¿ this is false, as it is
      // for a capital, which is why two of the rules below ask for a letter first.
      const bool small = text.front().isLower();
      const bool englishSmall = englishText.front().isLower();
      const bool marked = language.smallBeginnings.count(key) > 0;
      switch (language.caseRule) {
        case CaseRule::Free:
          break;
        // Applies only where the English text doesn't begin small; then the translation must not
        // begin small either, unless its key is listed. In ru, stripFitting is listed and begins
        // with the small letter of ленточный.
        case CaseRule::CapitalWhereEnglishHasOne:
          if (!englishSmall) {
            EXPECT_EQ(small, marked) << language.name << ": " << key.toStdString();
          }
          break;
        // The translation follows the English letter: small where that is small, otherwise a
        // capital unless listed. In it, cancel is cancella while the English is Cancel, so it
        // needs its place in smallBeginnings.
        case CaseRule::SmallWhereEnglishHasOne:
          if (text.front().isLetter()) {
            EXPECT_EQ(small, englishSmall || marked) << language.name << ": " << key.toStdString();
          }
          break;
        // The English text has no say here: fr begins with a capital unless listed, like download,
        // which is télécharger. A text such as 3 degrés Gauss - Kruger begins with a digit and
        // isn't checked.
        case CaseRule::CapitalAlways:
          if (text.front().isLetter()) {
            EXPECT_EQ(small, marked) << language.name << ": " << key.toStdString();
          }
          break;
      }
      if (!language.addedFullStops.empty() && !englishText.endsWith('.')) {
        // Three stops are an ellipsis and not a full stop: the ru text Получи... isn't counted,
        // Проводится экспорт. is. The English text of exporting ends in a blank after its dots, so
        // that key isn't excluded and has to be listed.
        EXPECT_EQ(text.endsWith('.') && !text.endsWith(QStringLiteral("...")),
                  language.addedFullStops.count(key) > 0)
            << language.name << ": " << key.toStdString();
      }
    }
  }
}

TEST(FurtherModuleCatalogueTest, arabicTextsHoldNoDigitNoOuterBlankAndLatinOnlyWhereNamed) {
  if (!moduleLanguagePresent("ar")) GTEST_SKIP() << "no Arabic module catalogue";
  const QJsonObject catalogue = moduleCatalogue("ar");
  // The Latin words expected in a text, in stored order and joined with single blanks. A key that
  // is missing here must have no Latin letter at all.
  const std::map<QString, QString> latinWords{{"apnConfigHintContent", "kavo APN"},
                                              {"apnConfigHintTitle", "APN"},
                                              {"apnType", "APN"},
                                              {"pdop", "PDOP"},
                                              {"projectionModeByUtm", "UTM"},
                                              {"stateErrorForSdcardWrite", "IO"},
                                              {"upgradeBoardFirmwareStep2", "RTK TF Firmware"},
                                              {"upgradeBoardFirmwareStep3", "TF RTK RTK"},
                                              {"upgradeTitleForKavoBoard", "RTK"},
                                              {"upgradeTitleForKavo100", "RTK"}};
  const std::set<QString> functions{"connectKavo", "corsAccessState", "corsInputValidLength",
                                    "deletePoint"};
  for (const QString& key : catalogue.keys()) {
    // The four functions hold {1}, whose digit would fail the check below.
    if (functions.count(key)) continue;
    const QString text = catalogue[key].toString();
    EXPECT_EQ(text, text.trimmed()) << key.toStdString() << " begins or ends with a blank";
    QStringList latin;
    QString word;
    for (const QChar c : text) {
      // isDigit covers the decimal digits of every script, so Arabic-Indic ones are refused as
      // well.
      EXPECT_FALSE(c.isDigit()) << key.toStdString() << " holds a digit";
      // Gathers a run of Latin letters into word; any other character ends it. For
      // upgradeBoardFirmwareStep2 this gives RTK, TF and Firmware.
      if (c.script() == QChar::Script_Latin && c.isLetter()) {
        word += c;
      } else if (!word.isEmpty()) {
        latin << word;
        word.clear();
      }
    }
    // A word at the very end has no character after it to close it, as PDOP in the text of pdop.
    if (!word.isEmpty()) latin << word;
    const auto named = latinWords.find(key);
    EXPECT_EQ(latin.join(' '), named == latinWords.end() ? QString() : named->second)
        << key.toStdString();
  }
  // These ten texts end in the unit with blanks inside the brackets, while xyFittingYTranslationM
  // has it without them; each form is checked as it stands.
  for (const char* key :
       {"antennaHeightM", "earthHeightM", "enuOfuName", "heightM", "instrumentHeight",
        "phraseCenterHeightM", "projectionEastwardConstantM", "projectionNorthwardConstantM",
        "projectionProjectionPlaneHeightM", "xyFittingXTranslationM"}) {
    EXPECT_TRUE(catalogue[key].toString().endsWith(QString::fromUtf8("( م )"))) << key;
  }
  EXPECT_TRUE(catalogue["xyFittingYTranslationM"].toString().endsWith(QString::fromUtf8("(م)")));
  EXPECT_TRUE(catalogue["samplingFrequency"].toString().endsWith(QString::fromUtf8("( هرتز )")));
  // The two words differ only in their vowel signs, حسناً and حَسَناً, so stripping such signs
  // from the file would make them equal and fail here.
  EXPECT_NE(catalogue["ok"].toString(), catalogue["stateNormal"].toString());
}

TEST(FurtherModuleCatalogueTest, regionalNamesReachTheirMemberAndOthersShowEnglish) {
  const auto& family = ModuleS::family();
  // Same resolver as in LocaleNameTest, but asked with the module's table, so the answer depends
  // on the module's catalogues alone.
  const auto resolve = [&](const QString& name) {
    return resolveLocaleName(name, [&](const QString& c) { return family.hasTableName(c); })
        .value_or(QString());
  };
  // An empty second name means that no catalogue is found. Rows with a member are passed over when
  // its file is missing; the empty ones are checked in any case.
  const std::pair<const char*, const char*> rows[] = {
      {"es_MX", "es"}, {"es_ES", "es"}, {"de-AT", "de"}, {"ja_JP", "ja"}, {"uk_UA", "uk"},
      {"ko_KR", "ko"}, {"ar_EG", "ar"}, {"pt", ""},      {"C", ""},       {"", ""}};
  for (const auto& [name, member] : rows) {
    if (*member && !moduleLanguagePresent(member)) continue;
    EXPECT_EQ(resolve(QString::fromLatin1(name)), QString::fromLatin1(member)) << name;
  }
  if (!moduleLanguagePresent("ja")) return;
  // The region has no catalogue, so ja_JP shows the Japanese of ja; the argument 2 stands between
  // ≧ and 文字.
  loadBoth(LocaleId::fromCodes("ja", {}, "JP"));
  EXPECT_EQ(ModuleS().corsInputValidLength(2), QString::fromUtf8("≧2文字が必要です"));
  const MessageLookup* japanese = family.findExact("ja");
  ASSERT_TRUE(japanese);
  // pt has no catalogue, so the English text comes back although Japanese was current before; the
  // old language must not stay on.
  loadBoth(LocaleId::fromCodes("pt"));
  EXPECT_EQ(ModuleS().corsInputValidLength(2), QString::fromUtf8("Need ≥ 2 Characters"));
  loadBoth(LocaleId::fromCodes("ja"));
  // Going to another language and back doesn't rebuild the Japanese lookup: the address taken
  // before is still the one found.
  EXPECT_EQ(family.findExact("ja"), japanese) << "built once, then kept";
}

TEST(FurtherModuleCatalogueTest, sharedKeysShowTheAppsTextAndOthersTheModules) {
  for (const FurtherModuleLanguage& language : furtherModuleLanguages) {
    if (!moduleLanguagePresent(language.name)) continue;
    const QString name = QString::fromLatin1(language.name);
    loadBoth(LocaleId::fromCodes(name));
    const QJsonObject module = moduleCatalogue(name);
    const QString appPath = QString(VEYRUN_INTL_DIR) + "/messages_" + name + ".json";
    const bool appPresent = QFile::exists(appPath);
    const QJsonObject app = appPresent ? readJson(appPath) : QJsonObject{};
    // These keys exist in both families. The app's text is expected where the app has a file for
    // the language and a string in it; without the file, or with a null entry, the module's own
    // text shows.
    for (const char* key : {"save", "ok", "on", "cancel", "delete"}) {
      const QString expected =
          appPresent && app[key].isString() ? app[key].toString() : module[key].toString();
      EXPECT_EQ(ModuleS::lookupByName(QString::fromLatin1(key)).value_or(""), expected)
          << language.name << ": " << key;
    }
    // For this key and pdop the module's text is expected whether or not the app has a catalogue
    // for the language.
    EXPECT_EQ(ModuleS::lookupByName("menuCoordinateSystem").value_or(""),
              module["menuCoordinateSystem"].toString())
        << language.name;
    EXPECT_EQ(ModuleS::lookupByName("pdop").value_or(""), module["pdop"].toString())
        << language.name;
  }
}

// A second set of rows for the same test, read from the files of the nine further languages.
// Unlike the tests that go through furtherModuleLanguages, it doesn't ask whether a file is there,
// so a missing one fails all of its rows. The texts are compared to the letter, including blanks
// around a break, as in fr, where menuCoordinateSystem has one on either side of it.
INSTANTIATE_TEST_SUITE_P(
    FurtherLanguages, ModuleTextDataTest,
    ::testing::Values(
        ModuleTextRow{"uk", "apnConfigHintContent",
                      "Параметр APN KAVO може бути неправильним, змінити його?"},
        ModuleTextRow{"uk", "exportPathPrefixIos", "На моєму iPhone/"},
        ModuleTextRow{"uk", "datumModeByBursa", "Параметри Bursa-Wolf"},
        ModuleTextRow{"uk", "projectionModeByGauss", "Проекція Гауса-Крюгера"},
        ModuleTextRow{"uk", "projectionModeByGauss3", "Проекція Гауса-Крюгера (3 градуси)"},
        ModuleTextRow{"uk", "projectionModeByGauss6", "Проекція Гауса-Крюгера (6 градусів)"},
        ModuleTextRow{"uk", "enuOfnName", "Координати на півночі"},
        ModuleTextRow{"uk", "enuOfeName", "Координати на сході"},
        ModuleTextRow{"uk", "manual", "Посібник"}, ModuleTextRow{"uk", "automatic", "Автоматично"},
        ModuleTextRow{"uk", "samplingTimes", "Кількість придбань"},
        ModuleTextRow{"uk", "settingsFirmwareUpdate", "Оновлення програмного забезпечення"},
        ModuleTextRow{"uk", "modified", "Змінено"},
        ModuleTextRow{"uk", "sortByName", "Порядок за іменем (зростаючий)"},
        ModuleTextRow{"uk", "sortByNameReverse", "Порядок за іменем (спадний)"},
        ModuleTextRow{"uk", "sortByDate", "Порядок за датою (зростаючий)"},
        ModuleTextRow{"uk", "sortByDateReverse", "Порядок за датою (спадний)"},
        ModuleTextRow{"uk", "menuCoordinateSystem", "Координатна\nсистема"},
        ModuleTextRow{"uk", "upgradeDescription",
                      "Біле світло миготить повільно: Перевірка версії\nБіле світло миготить "
                      "швидко: Завантаження прошивки\nПерезавантажте пристрій після завершення "
                      "завантаження для оновлення"},
        ModuleTextRow{"uk", "gettingSourceNode", "Отримання ... "},
        ModuleTextRow{"uk", "exporting", "Експортується ..."},
        ModuleTextRow{"uk", "exportPathPrefixAndroid", "Сховище/"},
        ModuleTextRow{"uk", "username", "Ім'я користувача"}, ModuleTextRow{"uk", "ok", "ОК"},
        ModuleTextRow{"uk", "bluetoothOff", "Bluetooth вимкнено"},
        ModuleTextRow{"uk", "upgradeBoardFirmwareStep2",
                      "Скопіюйте пакет оновлення в каталог Firmware на картці TF RTK"},
        ModuleTextRow{"uk", "upgradeBoardFirmwareStep3",
                      "Вставте картку TF в RTK, перезавантажте RTK, щоб завершити оновлення."},
        ModuleTextRow{"uk", "warningOfGpsUnavailable", "GPS не фіксоване рішення"},
        ModuleTextRow{"uk", "ttsFixedPositioning", "Фіксоване рішення"},
        ModuleTextRow{"uk", "ttsFloatPositioning", "Плаваюче рішення"},
        ModuleTextRow{"uk", "ttsSinglePositioning", "Одинарне рішення"},
        ModuleTextRow{"uk", "ttsInvalidPositioning", "Невірне рішення"},
        ModuleTextRow{"uk", "ttsDeviceConnected", "Пристрій підключено"},
        ModuleTextRow{"uk", "ttsDeviceDisconnected", "Пристрій відключено"},
        ModuleTextRow{"uk", "ttsCustom", "Статичні станції"},
        ModuleTextRow{"uk", "staticMeasurement", "Статичні станції"},
        ModuleTextRow{"uk", "antennaHeightM", "Висота антени (м)"},
        ModuleTextRow{"uk", "samplingFrequency", "Частота вибірки (Гц)"},
        ModuleTextRow{"uk", "allProjects", "Проекти"}, ModuleTextRow{"uk", "pdop", "PDOP"},
        ModuleTextRow{"uk", "coordinateSystemNameOfENU", "ENZ"},
        ModuleTextRow{"uk", "newProject", "Новий проект"},
        ModuleTextRow{"uk", "currentProject", "Поточний проект"},
        ModuleTextRow{"uk", "project", "Проєкт"},
        ModuleTextRow{"uk", "projectName", "Назва проєкту"},
        ModuleTextRow{"uk", "tabLabelProject", "Проєкт"},
        ModuleTextRow{"ru", "apnConfigHintContent",
                      "Параметры KAVO APN могут быть неверными, изменяются ли они?"},
        ModuleTextRow{"ru", "exportPathPrefixIos", "На моем iPhone"},
        ModuleTextRow{"ru", "exportPathPrefixAndroid", "Хранение /"},
        ModuleTextRow{"ru", "datumModeByBursa", "Параметры Бурсы-Вольфа"},
        ModuleTextRow{"ru", "projectionModeByGauss", "проекция Гаусса - Крюгера"},
        ModuleTextRow{"ru", "projectionModeByGauss3", "3 градуса Гаусс - Крюгер."},
        ModuleTextRow{"ru", "projectionModeByGauss6", "6 градусов Гаусса - Крюгера."},
        ModuleTextRow{"ru", "password", "Пароль"},
        ModuleTextRow{"ru", "connectPort", "Портовые города"},
        ModuleTextRow{"ru", "apply", "Заявления"},
        ModuleTextRow{"ru", "content", "То, что вмещается."},
        ModuleTextRow{"ru", "coordinateSystemNameOfBLH", "Компания BLH"},
        ModuleTextRow{"ru", "exportFormatBlh", "Компания BLH"},
        ModuleTextRow{"ru", "projectionModeByUtm", "Компания UTM"},
        ModuleTextRow{"ru", "coordinateSystemNameOfECEF", "Эссев"},
        ModuleTextRow{"ru", "coordinateSystemNameOfENU", "ЭНУ"},
        ModuleTextRow{"ru", "exportFormatEnu", "ЭНУ"},
        ModuleTextRow{"ru", "exportFormatAll", "Меню BLH +"},
        ModuleTextRow{"ru", "menuCorsSettings", "Корсет"},
        ModuleTextRow{"ru", "menuLabelFile", "Документация"},
        ModuleTextRow{"ru", "menuPointMeasurement", "Направление"},
        ModuleTextRow{"ru", "pointTotal", "Направление"},
        ModuleTextRow{"ru", "parametersDatum", "Информация"},
        ModuleTextRow{"ru", "parametersXyFitting", "Трансформация самолета"},
        ModuleTextRow{"ru", "positioningByPseudorange", "Псевдооранжевый"},
        ModuleTextRow{"ru", "save", "Спасение"},
        ModuleTextRow{"ru", "exportError", "Экспорт аномалий"},
        ModuleTextRow{"ru", "staticMeasurementInvalidProjectTitle", "Без интеграла"},
        ModuleTextRow{"ru", "sortByName", "Оригинальное название"},
        ModuleTextRow{"ru", "sortByNameReverse", "Оригинальное название"},
        ModuleTextRow{"ru", "sortByDate", "Дата заказа"},
        ModuleTextRow{"ru", "sortByDateReverse", "Даты в обратном порядке"},
        ModuleTextRow{"ru", "stripFitting", "ленточный разъем"},
        ModuleTextRow{"ru", "titleOfSolveSatellites", "Аналитический спутник"},
        ModuleTextRow{"ru", "unit", "Модуль"},
        ModuleTextRow{"ru", "warningOfConnectTileServerException",
                      "Ошибки при подключении к серверу интерактивных программ"},
        ModuleTextRow{"ru", "manual", "Справочник"},
        ModuleTextRow{"ru", "automatic", "Автоматический"},
        ModuleTextRow{"ru", "samplingTimes", "Количество закупок"},
        ModuleTextRow{"ru", "custom", "Обычаи"},
        ModuleTextRow{"ru", "pointOfBaseStation", "Основы"}, ModuleTextRow{"ru", "ok", "Ладно."},
        ModuleTextRow{"ru", "stateNormal", "Ладно."}, ModuleTextRow{"ru", "project", "Проекты"},
        ModuleTextRow{"ru", "selectProject", "Проекты"},
        ModuleTextRow{"ru", "tabLabelProject", "Проекты"},
        ModuleTextRow{"ru", "allProjects", "Проекты"},
        ModuleTextRow{"ru", "menuCoordinateSystem", "Координация\nсистема"},
        ModuleTextRow{"ru", "upgradeDescription",
                      "Белый свет медленно мигает: проверка версии\nБелый свет быстро мигает: "
                      "загрузка прошивки\nПерезагрузите устройство для обновления после "
                      "завершения загрузки."},
        ModuleTextRow{"ru", "gettingSourceNode", "Получи..."},
        ModuleTextRow{"ru", "exporting", "Проводится экспорт."},
        ModuleTextRow{"ru", "ttsFixedPositioning", "Фиксированные решения"},
        ModuleTextRow{"ru", "ttsFloatPositioning", "Поплавковые решения"},
        ModuleTextRow{"ru", "ttsSinglePositioning", "Единое решение"},
        ModuleTextRow{"ru", "ttsInvalidPositioning", "Неверное решение"},
        ModuleTextRow{"ru", "ttsDeviceConnected", "Подключение устройств"},
        ModuleTextRow{"ru", "ttsDeviceDisconnected", "Устройство отключено."},
        ModuleTextRow{"ru", "ttsCustom", "Статическая рабочая станция"},
        ModuleTextRow{"ru", "staticMeasurement", "Статическая рабочая станция"},
        ModuleTextRow{"ru", "antennaHeightM", "Высота антенны (m)"},
        ModuleTextRow{"ru", "xyFittingXTranslationM", "X перевод (м)"},
        ModuleTextRow{"ru", "xyFittingYTranslationM", "Y перевод (м)"},
        ModuleTextRow{"ru", "samplingFrequency", "Частота отбора проб (Гц)"},
        ModuleTextRow{"ko", "apnConfigHintContent",
                      "KAVO 의 APN 매개 변수가 올바르지 않을 수 있습니다. 변경하시겠습니까?"},
        ModuleTextRow{"ko", "exportPathPrefixIos", "내 iPhone/"},
        ModuleTextRow{"ko", "datumModeByBursa", "부르사 7 매개변수"},
        ModuleTextRow{"ko", "pointName", "출석체크"},
        ModuleTextRow{"ko", "goToConnect", "연결 해제"},
        ModuleTextRow{"ko", "upgradeGo", "업그레이드"},
        ModuleTextRow{"ko", "tabLabelProject", "측정"},
        ModuleTextRow{"ko", "menuLabelSettings", "설치"}, ModuleTextRow{"ko", "settings", "설치"},
        ModuleTextRow{"ko", "pdop", "PDOP 회사"}, ModuleTextRow{"ko", "positioningMode", "해산"},
        ModuleTextRow{"ko", "titleOfSolveSatellites", "위성 수를 해산하다."},
        ModuleTextRow{"ko", "warningOfConnectTileServerException", "와트 서버 접속 예외"},
        ModuleTextRow{"ko", "exportError", "예외 내보내기"},
        ModuleTextRow{"ko", "projectionPlusSymbol", "더하기 기호"},
        ModuleTextRow{"ko", "connectPort", "포트 연결"},
        ModuleTextRow{"ko", "deleteProject", "선택한 항목을 삭제하시겠습니까?"},
        ModuleTextRow{"ko", "exportButtonTextError", "알았어"},
        ModuleTextRow{"ko", "upgradeConfirm", "알았어"},
        ModuleTextRow{"ko", "exportButtonTextSuccess", "좋아"},
        ModuleTextRow{
            "ko", "upgradeDescription",
            "백등 깜박임: 테스트 버전 \n 백등 깜박임: 펌웨어 다운로드\n 다운로드 후 디바이스 "
            "재부팅 업그레이드"},
        ModuleTextRow{"ko", "exporting", "내보내기 중..."},
        ModuleTextRow{"ko", "exportFormatAll", "대지좌표+동북천좌표"},
        ModuleTextRow{"ko", "xyFittingXTranslationM", "X 변환(m)"},
        ModuleTextRow{"ko", "xyFittingYTranslationM", "Y 변환(m)"},
        ModuleTextRow{"ko", "samplingFrequency", "샘플링 주파수(Hz)"},
        ModuleTextRow{"ko", "heightM", "높이 (m)"},
        ModuleTextRow{"ko", "xyFittingScaleK", "척도 (k)"},
        ModuleTextRow{"ko", "download", "Download"},
        ModuleTextRow{"ko", "upgradeBoardFirmwareStep2",
                      "업그레이드 패키지를 RTK의 TF 카드 Firmware 디렉토리에 복사"},
        ModuleTextRow{"ko", "warningOfGpsUnavailable", "GPS 비고정 해제"},
        ModuleTextRow{"ko", "newProject", "새 항목"},
        ModuleTextRow{"ko", "projectList", "항목 목록"},
        ModuleTextRow{"ko", "currentProject", "현재 항목"},
        ModuleTextRow{"ko", "projectSearch", "항목 검색"},
        ModuleTextRow{"ko", "ttsCustom", "정적 스테이션"},
        ModuleTextRow{"ko", "ttsDeviceConnected", "장치 연결"},
        ModuleTextRow{"ko", "ttsDeviceDisconnected", "장치 분리"},
        ModuleTextRow{"ko", "ttsFixedPositioning", "고정해"},
        ModuleTextRow{"ko", "positioningByFixed", "고정해"},
        ModuleTextRow{"ko", "ttsFloatPositioning", "부동 소수점 분해"},
        ModuleTextRow{"ko", "positioningByFloating", "부동 소수점 분해"},
        ModuleTextRow{"ko", "ttsInvalidPositioning", "잘못된 위치"},
        ModuleTextRow{"ko", "ttsSinglePositioning", "단일 포인트"},
        ModuleTextRow{"ja", "apnConfigHintContent",
                      "KAVOのAPNパラメータが正しくない可能性があります。変更しますか？"},
        ModuleTextRow{"ja", "exportPathPrefixIos", "My iPhone/"},
        ModuleTextRow{"ja", "coordinateSystemNameOfBLH", "WGS84"},
        ModuleTextRow{"ja", "exportFormatBlh", "WGS84"},
        ModuleTextRow{"ja", "exportFormatAll", "WGS84+平面座標"},
        ModuleTextRow{"ja", "datumModeByBursa", "Bursa-Wolfパラメーター"},
        ModuleTextRow{"ja", "coordinateSystemNameOfECEF", "ECEF(地心座標)"},
        ModuleTextRow{"ja", "projectionModeByGauss3", "ガウス三度帯"},
        ModuleTextRow{"ja", "projectionModeByGauss6", "ガウス六度帯"},
        ModuleTextRow{"ja", "menuCoordinateLibrary", "保存"}, ModuleTextRow{"ja", "save", "保存"},
        ModuleTextRow{"ja", "samplingTimes", "取得時間"},
        ModuleTextRow{"ja", "projectionAverageLatitude", "2点間平均緯度"},
        ModuleTextRow{"ja", "sourceEllipsoid", "楕円体"},
        ModuleTextRow{"ja", "targetEllipsoid", "楕円体"},
        ModuleTextRow{"ja", "warningOfGpsUnavailable", "GPS使用不可"},
        ModuleTextRow{"ja", "titleOfSolveSatellites", "衛星位置"},
        ModuleTextRow{"ja", "working", "計測中"}, ModuleTextRow{"ja", "measuring", "計測中"},
        ModuleTextRow{"ja", "stopWork", "計測終了"},
        ModuleTextRow{"ja", "warningOfCancel", "計測終了"},
        ModuleTextRow{"ja", "warningOfConnectTileServerException", "接続サーバー異常"},
        ModuleTextRow{"ja", "pointTotal", "点の総数"},
        ModuleTextRow{"ja", "deleteProject", "選択したアイテムを削除します"},
        ModuleTextRow{"ja", "exportButtonTextSuccess", "はい"},
        ModuleTextRow{
            "ja", "upgradeDescription",
            "白色点滅（ゆっくり）：バージョンの確認 白色点滅（早い）：ファームウェアダウンロード "
            "ダウンロードが完了したら、デバイスを再起動してアップグレード完了してください。"},
        ModuleTextRow{"ja", "settings", "設定＃"}, ModuleTextRow{"ja", "menuLabelSettings", "設定"},
        ModuleTextRow{"ja", "download", "Download"},
        ModuleTextRow{"ja", "positioningMode", "Solve"},
        ModuleTextRow{"ja", "upgradeBoardFirmwareStep2",
                      "アップグレードパッケージをRTKのTFカードFirmwareディレクトリにコピーします"},
        ModuleTextRow{"ja", "phraseCenterHeightM", "位相中心の高さ(m)"},
        ModuleTextRow{"ja", "xyFittingXTranslationM", "X 平行移動 (m)"},
        ModuleTextRow{"ja", "xyFittingYTranslationM", "Y 平行移動 (m)"},
        ModuleTextRow{"ja", "heightM", "高さ（m）"},
        ModuleTextRow{"ja", "xyFittingScaleK", "スケール（k）"},
        ModuleTextRow{"ja", "samplingFrequency", "取得レート（Hz）"},
        ModuleTextRow{"ja", "exportResultPath", "ファイルパス："},
        ModuleTextRow{"ja", "upgradeVersion", "最新バージョン："},
        ModuleTextRow{"ja", "exporting", "エクスポート中..."},
        ModuleTextRow{"ja", "gettingSourceNode", "取得中..."},
        ModuleTextRow{"ja", "ttsCustom", "スタティックステーション"},
        ModuleTextRow{"ja", "ttsDeviceConnected", "デバイスの接続"},
        ModuleTextRow{"ja", "ttsDeviceDisconnected", "デバイスの切断"},
        ModuleTextRow{"ja", "disconnectDevice", "デバイスの切断"},
        ModuleTextRow{"ja", "ttsFixedPositioning", "フィックス解"},
        ModuleTextRow{"ja", "ttsFloatPositioning", "フロート解"},
        ModuleTextRow{"ja", "ttsInvalidPositioning", "無効な解"},
        ModuleTextRow{"ja", "ttsSinglePositioning", "単点解"},
        ModuleTextRow{"it", "apnConfigHintContent",
                      "Il parametro KAVO APN potrebbe non essere corretto, cambiarlo??"},
        ModuleTextRow{"it", "exportPathPrefixIos", "Sul mio iPhone/"},
        ModuleTextRow{"it", "projectionModeByGauss3", "Gauss-Kruger a 3-gradi"},
        ModuleTextRow{"it", "projectionModeByGauss6", "Gauss-Kruger a 6-gradi"},
        ModuleTextRow{"it", "tabLabelHome", "Casa"}, ModuleTextRow{"it", "cancel", "cancella"},
        ModuleTextRow{"it", "measuringCancel", "Annulla diapositiva"},
        ModuleTextRow{"it", "mountPoint", "Punto di Monte"},
        ModuleTextRow{"it", "getSourceNode", "Ottieni punto di montaggio"},
        ModuleTextRow{"it", "warningOfConnectTileServerException",
                      "Eccezione del server slice di connessione"},
        ModuleTextRow{"it", "xyFittingXTranslationM", "Traduzione X (m)"},
        ModuleTextRow{"it", "xyFittingYTranslationM", "Traduzione Y (m)"},
        ModuleTextRow{"it", "apn", "APN"},
        ModuleTextRow{"it", "waitBluetoothServerConnect", "Abbonamento"},
        ModuleTextRow{"it", "menuCoordinateSystem", "Coordinate\nsistema"},
        ModuleTextRow{
            "it", "upgradeDescription",
            "La luce bianca lampeggia lentamente: verifica della versione\nLa luce bianca "
            "lampeggia velocemente: download del firmware\nRiavvia il dispositivo per "
            "eseguire l'aggiornamento al termine del download"},
        ModuleTextRow{"it", "gettingSourceNode", "Ottenendo ... "},
        ModuleTextRow{"it", "exporting", "Esportazione in corso..."},
        ModuleTextRow{"it", "earthHeightM", "Altitudine(m)"},
        ModuleTextRow{"it", "samplingFrequency", "Frequenza di campionamento (Hz)"},
        ModuleTextRow{"it", "exportPathPrefixAndroid", "Archiviazione/"},
        ModuleTextRow{"it", "upgradeVersion", "Ultima versione:"}, ModuleTextRow{"it", "ok", "ok"},
        ModuleTextRow{"it", "fixedFitting", "Fixed Fit"},
        ModuleTextRow{"it", "ttsCustom", "Stazioni statiche"},
        ModuleTextRow{"it", "ttsDeviceConnected", "Connessione al dispositivo"},
        ModuleTextRow{"it", "ttsDeviceDisconnected", "Dispositivo disconnesso"},
        ModuleTextRow{"it", "ttsFixedPositioning", "Soluzione fissa"},
        ModuleTextRow{"it", "ttsFloatPositioning", "Soluzione flottante"},
        ModuleTextRow{"it", "ttsInvalidPositioning", "Soluzione non valida"},
        ModuleTextRow{"it", "ttsSinglePositioning", "Soluzione unica"},
        ModuleTextRow{"fr", "exportPathPrefixIos", "Sur mon iPhone /"},
        ModuleTextRow{"fr", "datumModeByBursa", "Paramètres Bursa Wolf"},
        ModuleTextRow{"fr", "projectionModeByGauss", "Gauss - Kruger projection"},
        ModuleTextRow{"fr", "projectionModeByGauss3", "3 degrés Gauss - Kruger"},
        ModuleTextRow{"fr", "projectionModeByGauss6", "6 degrés Gauss - Kruger"},
        ModuleTextRow{"fr", "apnConfigHintContent", "L'APN saisi semble incorrect, le modifier?"},
        ModuleTextRow{"fr", "apnConfigHintTitle", "Paramètre APN de la carte SIM"},
        ModuleTextRow{"fr", "allProjects", "Tous les projets"},
        ModuleTextRow{"fr", "currentMark", "Le présent"},
        ModuleTextRow{"fr", "deleteProject", "Supprimer les éléments sélectionnés"},
        ModuleTextRow{"fr", "fixedFitting", "Installation fixe"},
        ModuleTextRow{"fr", "getSourceNode", "Charger points d'accès..."},
        ModuleTextRow{"fr", "measuringCancel", "Annulation de la mesure"},
        ModuleTextRow{"fr", "menuCorsSettings", "Paramètres RTK"},
        ModuleTextRow{"fr", "pointId", "Numéro de point"},
        ModuleTextRow{"fr", "projectionPlusSymbol", "Ajouter un repère"},
        ModuleTextRow{"fr", "referencesProject", "Projets d'application"},
        ModuleTextRow{"fr", "samplingConstellation", "Acquisition des données GNSS"},
        ModuleTextRow{"fr", "sortByNameReverse", "Noms dans l'ordre inverse"},
        ModuleTextRow{"fr", "sortByName", "Trier par nom"},
        ModuleTextRow{"fr", "staticMeasurementStart", "Démarrer"},
        ModuleTextRow{"fr", "staticMeasurementStop", "Arrêter"},
        ModuleTextRow{"fr", "statusInfo", "Informations "},
        ModuleTextRow{"fr", "stripFitting", "Connecteur à bande"},
        ModuleTextRow{"fr", "unavailable", "Indisponible"},
        ModuleTextRow{"fr", "upgradeTitleForKavo100", "Firmware pour GPS RTK"},
        ModuleTextRow{"fr", "upgradeTitleForKavoBoard", "Carte RTK"},
        ModuleTextRow{"fr", "warningOfMeasurementTimeout", "Timeout"},
        ModuleTextRow{"fr", "menuCoordinateSystem", "Coordonnées \n système"},
        ModuleTextRow{"fr", "upgradeDescription",
                      "La lumière blanche clignote lentement: vérifier la version \n La lumière "
                      "blanche clignote rapidement: téléchargement du firmware \n Redémarrez "
                      "l'appareil une fois le téléchargement terminé pour la mise à jour"},
        ModuleTextRow{"fr", "exportPathPrefixAndroid", "Stockage /"},
        ModuleTextRow{"fr", "working", "En cours..."},
        ModuleTextRow{"fr", "staticMeasurementInvalidProject",
                      "Aucun point n'est disponible dans ce projet, en créer un ?"},
        ModuleTextRow{"fr", "disconnected", "pas connecté"},
        ModuleTextRow{"fr", "download", "télécharger"},
        ModuleTextRow{"fr", "xyFittingXTranslationM", "X translation (m)"},
        ModuleTextRow{"fr", "ttsCustom", "Stations statiques"},
        ModuleTextRow{"fr", "ttsDeviceConnected", "Connexion des appareils"},
        ModuleTextRow{"fr", "ttsDeviceDisconnected", "L'appareil est déconnecté"},
        ModuleTextRow{"fr", "ttsFixedPositioning", "Solution fixe"},
        ModuleTextRow{"fr", "ttsFloatPositioning", "Solution flottante"},
        ModuleTextRow{"fr", "ttsInvalidPositioning", "Solution invalide"},
        ModuleTextRow{"fr", "ttsSinglePositioning", "Mode autonome"},
        ModuleTextRow{"es", "apnConfigHintContent",
                      "¿El APN parece ser incorrecto, ¿desea cambiarlo?"},
        ModuleTextRow{"es", "upgradeTitleForKavo100", "Firmware RTK"},
        ModuleTextRow{"es", "upgradeTitleForKavoBoard", "Firmware de la placa RTK"},
        ModuleTextRow{"es", "upgradeBoardFirmwareStep2",
                      "Copie el paquete de actualización al directorio Firmware de la tarjeta TF "
                      "de RTK"},
        ModuleTextRow{"es", "upgradeBoardFirmwareStep3",
                      "Inserte la tarjeta TF en el RTK, reinicie el RTK para completar la "
                      "actualización."},
        ModuleTextRow{"es", "exportPathPrefixIos", "En mi iPhone/"},
        ModuleTextRow{"es", "exportPathPrefixAndroid", "Almacenamiento/"},
        ModuleTextRow{"es", "datumModeByBursa", "Parámetros Bursa-Wolf"},
        ModuleTextRow{"es", "projectionModeByGauss", "Proyección Gauss - Kruger"},
        ModuleTextRow{"es", "projectionModeByGauss3", "Gauss - Kruger de 3 grados"},
        ModuleTextRow{"es", "projectionModeByGauss6", "Gauss - Krugerde 6 grados"},
        ModuleTextRow{"es", "bluetoothOff", "Bluetooth apagado"},
        ModuleTextRow{"es", "allProjects", "Todos los proyectos"},
        ModuleTextRow{"es", "commandTimeout", "Tiempo de respuesta agotado"},
        ModuleTextRow{"es", "exportFormatAll", "Menú BLH + ENU"},
        ModuleTextRow{"es", "mountPoint", "Punto de acceso"},
        ModuleTextRow{"es", "apn", "Nombre del punto de acceso"},
        ModuleTextRow{"es", "getSourceNode", "Obtener el punto de acceso"},
        ModuleTextRow{"es", "connectSourceList", "Lista de proveedores"},
        ModuleTextRow{"es", "sourceList", "Lista de fuentes"},
        ModuleTextRow{"es", "measuringCancel", "Cancelación de diapositivas"},
        ModuleTextRow{"es", "projectionPlusSymbol", "Añadir el logotipo de la cinta"},
        ModuleTextRow{"es", "sortByNameReverse", "Nombres en orden descendente"},
        ModuleTextRow{"es", "sortByName", "Nombres en orden ascendente"},
        ModuleTextRow{"es", "stateNormal", "Vale"}, ModuleTextRow{"es", "upgradeConfirm", "Vale"},
        ModuleTextRow{"es", "exportButtonTextError", "Vale"},
        ModuleTextRow{"es", "staticMeasurementStart", "Funcionando"},
        ModuleTextRow{"es", "staticMeasurement", "Estaciónes de trabajo estáticas"},
        ModuleTextRow{"es", "staticMeasurementInvalidProject",
                      "¿No hay puntos disponibles para este proyecto, ¿Crear un nuevo punto?"},
        ModuleTextRow{"es", "warningOfConnectTileServerException",
                      "Se produjo una excepción al conectarse al servidor de mapas"},
        ModuleTextRow{"es", "menuCoordinateSystem", "Coordenadas\nsistema"},
        ModuleTextRow{"es", "upgradeDescription",
                      "Cuando la luz es blanca y parpadea lentamente: se está comprobando la "
                      "versión \n si luz es blanca y parpadea rápidamente: Descargando firmware \n "
                      "El dispositivo se reinicia después de completar la descarga"},
        ModuleTextRow{"es", "exporting", "Exportando..."},
        ModuleTextRow{"es", "gettingSourceNode", "Obteniendo..."},
        ModuleTextRow{"es", "ok", "Okay"}, ModuleTextRow{"es", "cancel", "Cancelar"},
        ModuleTextRow{"es", "custom", "Personalizado"}, ModuleTextRow{"es", "delete", "Eliminar"},
        ModuleTextRow{"es", "download", "Descargar"}, ModuleTextRow{"es", "on", "Abrir"},
        ModuleTextRow{"es", "disconnectDevice", "Desconexión"},
        ModuleTextRow{"es", "goToConnect", "Desconexión"},
        ModuleTextRow{"es", "earthHeightM", "Altitud (m)"},
        ModuleTextRow{"es", "samplingFrequency", "Frecuencia de muestreo (Hz)"},
        ModuleTextRow{"es", "xyFittingScaleK", "Proporción (k)"},
        ModuleTextRow{"es", "exportResultPath", "Ruta del archivo:"},
        ModuleTextRow{"es", "upgradeVersion", "Última versión:"},
        ModuleTextRow{"es", "ttsFixedPositioning", "Solución fija"},
        ModuleTextRow{"es", "ttsFloatPositioning", "Solución flotante"},
        ModuleTextRow{"es", "ttsSinglePositioning", "Solución singula"},
        ModuleTextRow{"es", "ttsInvalidPositioning", "Solución inválida"},
        ModuleTextRow{"es", "ttsDeviceConnected", "Conexión del dispositivo"},
        ModuleTextRow{"es", "ttsDeviceDisconnected", "El dispositivo está desconectado"},
        ModuleTextRow{"es", "ttsCustom", "Estación de trabajo estática"},
        ModuleTextRow{"de", "apnConfigHintContent",
                      "KAVO APN Parameter könnte falsch sein, möchten Sie ihn ändern?"},
        ModuleTextRow{"de", "upgradeBoardFirmwareStep2",
                      "Kopieren Sie das Upgrade-Paket in das Firmware-Verzeichnis der TF-Karte von "
                      "RTK"},
        ModuleTextRow{"de", "upgradeBoardFirmwareStep3",
                      "Legen Sie die TF-Karte in den RTK ein und starten Sie den RTK neu, um das "
                      "Upgrade abzuschließen."},
        ModuleTextRow{"de", "exportPathPrefixIos", "Auf meinem iPhone/"},
        ModuleTextRow{"de", "datumModeByBursa", "Bursa-Wolf-Parameter"},
        ModuleTextRow{"de", "projectionModeByGauss", "Gauß-Krüger-Projektion"},
        ModuleTextRow{"de", "projectionModeByGauss3", "3-Grad-Gauß-Krüger"},
        ModuleTextRow{"de", "projectionModeByGauss6", "6-Grad-Gauß-Krüger"},
        ModuleTextRow{"de", "exportButtonTextError", "erhalten"},
        ModuleTextRow{"de", "upgradeConfirm", "Habe verstanden"},
        ModuleTextRow{"de", "heightFitting", "Höhe Fix"},
        ModuleTextRow{"de", "measuringCancel", "Messung Abbruch"},
        ModuleTextRow{"de", "pointId", "Punkt Nr."},
        ModuleTextRow{"de", "pointOfControl", "Steuerung"},
        ModuleTextRow{"de", "positioningMode", "Aufheben"},
        ModuleTextRow{"de", "sortByNameReverse", "Name umgekehrte Reihenfolge"},
        ModuleTextRow{"de", "stripFitting", "Band geeignet"},
        ModuleTextRow{"de", "surfaceFitting", "Oberfläche geeignet"},
        ModuleTextRow{"de", "connecting", "verbinden"},
        ModuleTextRow{"de", "copySuccess", "erfolgreich kopieren"},
        ModuleTextRow{"de", "menuCoordinateSystem", "Koordinate\nsystem"},
        ModuleTextRow{"de", "upgradeDescription",
                      "Weißes Licht blinkt langsam: Überprüfen der Version\n Weißes Licht blinkt "
                      "schnell: Firmware-Download\n Neustart des Geräts zur Aktualisierung nach "
                      "Abschluss des Downloads"},
        ModuleTextRow{"de", "exporting", "Exportieren ... "},
        ModuleTextRow{"de", "gettingSourceNode", "erhalten... "},
        ModuleTextRow{"de", "earthHeightM", "Höhe(m)"},
        ModuleTextRow{"de", "exportPathPrefixAndroid", "Speicherung/"},
        ModuleTextRow{"de", "getSourceNode", "erhalte Mount Point"},
        ModuleTextRow{"de", "warningOfConnectTileServerException",
                      "Ausnahme beim Verbinden mit dem Tile server"},
        ModuleTextRow{"de", "positioningByPseudorange", "Pseudoorange"},
        ModuleTextRow{"de", "warningOfGpsUnavailable", "GPS nicht-fixiert"},
        ModuleTextRow{"de", "connectPort", "Port"},
        ModuleTextRow{"de", "mountPoint", "Mount Point"}, ModuleTextRow{"de", "start", "start"},
        ModuleTextRow{"de", "ok", "OK"}, ModuleTextRow{"de", "next", "weiter"},
        ModuleTextRow{"de", "nextStep", "weiter"}, ModuleTextRow{"de", "dataFile", "Datei"},
        ModuleTextRow{"de", "menuLabelFile", "Datei"}, ModuleTextRow{"de", "measuring", "Messen"},
        ModuleTextRow{"de", "pointOfMeasure", "Messen"},
        ModuleTextRow{"de", "noDevice", "Kein Gerät"},
        ModuleTextRow{"de", "warningOfNoDevice", "Kein Gerät"},
        ModuleTextRow{"de", "project", "Projekt"}, ModuleTextRow{"de", "selectProject", "Projekt"},
        ModuleTextRow{"de", "tabLabelProject", "Projekt"},
        ModuleTextRow{"de", "antennaHeightM", "Antennenhöhe (m)"},
        ModuleTextRow{"de", "samplingFrequency", "Abtastfrequenz (Hz)"},
        ModuleTextRow{"de", "xyFittingScaleK", "Skala (k)"},
        ModuleTextRow{"de", "ttsFixedPositioning", "Fix Position"},
        ModuleTextRow{"de", "ttsFloatPositioning", "Float Position"},
        ModuleTextRow{"de", "ttsSinglePositioning", "Einzelne Position"},
        ModuleTextRow{"de", "ttsInvalidPositioning", "Ungültige Position"},
        ModuleTextRow{"de", "ttsDeviceConnected", "Geräteverbindung"},
        ModuleTextRow{"de", "ttsDeviceDisconnected", "Gerät getrennt"},
        ModuleTextRow{"de", "ttsCustom", "Statische Stationen"},
        ModuleTextRow{"de", "saved", "gespeichert"},
        ModuleTextRow{"ar", "apnConfigHintContent",
                      "kavo APN المعلمة قد لا تكون صحيحة ، هل تريد تغيير ؟"},
        ModuleTextRow{"ar", "upgradeTitleForKavo100", "RTK البرامج الثابتة"},
        ModuleTextRow{"ar", "upgradeTitleForKavoBoard", "RTK المجلس الثابتة"},
        ModuleTextRow{"ar", "datumModeByBursa", "بورسا وولف بارام"},
        ModuleTextRow{"ar", "projectionModeByGauss", "غاوسي كروغر الإسقاط"},
        ModuleTextRow{"ar", "projectionModeByGauss3", "غاوسي كروغر"},
        ModuleTextRow{"ar", "projectionModeByGauss6", "غاوسي كروغر"},
        ModuleTextRow{"ar", "parametersFour", "معلمة"},
        ModuleTextRow{"ar", "parametersSeven", "معلمة"},
        ModuleTextRow{"ar", "coordinateSystemNameOfENU", "اينو"},
        ModuleTextRow{"ar", "exportFormatEnu", "اينو"},
        ModuleTextRow{"ar", "coordinateSystemNameOfBLH", "شركة بله"},
        ModuleTextRow{"ar", "exportFormatBlh", "شركة بله"},
        ModuleTextRow{"ar", "coordinateSystemNameOfECEF", "إسيف"},
        ModuleTextRow{"ar", "exportFormatAll", "القائمة بله"},
        ModuleTextRow{"ar", "projectionModeByUtm", "شركة UTM"},
        ModuleTextRow{"ar", "pdop", "شركة PDOP"}, ModuleTextRow{"ar", "corsSettings", "إعدادات كر"},
        ModuleTextRow{"ar", "positioningByCustom", "لا يزال"},
        ModuleTextRow{"ar", "menuStaticMeasurement", "لا يزال"},
        ModuleTextRow{"ar", "connectPort", "ميناء المدينة"},
        ModuleTextRow{"ar", "samplingTimes", "كمية الشراء"},
        ModuleTextRow{"ar", "staticMeasurementInvalidProjectTitle", "لا يتجزأ"},
        ModuleTextRow{"ar", "save", "أنقذ"}, ModuleTextRow{"ar", "manual", "دليل"},
        ModuleTextRow{"ar", "automatic", "أوتوماتيكي"},
        ModuleTextRow{"ar", "parametersProjection", "تنبأ"},
        ModuleTextRow{"ar", "pointOfBaseStation", "مؤسسة"},
        ModuleTextRow{"ar", "statusInfo", "مركز المعلومات"}, ModuleTextRow{"ar", "status", "مركز"},
        ModuleTextRow{"ar", "projectionAverageLatitude", "متوسط العرض"},
        ModuleTextRow{"ar", "warningOfConnectTileServerException",
                      "حدث استثناء أثناء الاتصال إلى ملقم البرنامج التفاعلي"},
        ModuleTextRow{"ar", "exporting", "تصدير ."},
        ModuleTextRow{"ar", "projectionYIsEastward", "ذ شرقا"},
        ModuleTextRow{"ar", "projectionXIsNorthward", "س شمالا"},
        ModuleTextRow{"ar", "xyFittingYTranslationM", "الترجمة ص (م)"},
        ModuleTextRow{"ar", "xyFittingXTranslationM", "س ترجمة ( م )"},
        ModuleTextRow{"ar", "xyFittingScaleK", "نسبة ( ك )"},
        ModuleTextRow{"ar", "menuCoordinateSystem", "تنسيق / نظام"},
        ModuleTextRow{"ar", "upgradeBoardFirmwareStep2",
                      "نسخ حزمة الترقية إلى RTK بطاقة TF دليل Firmware"},
        ModuleTextRow{"ar", "exportPathPrefixIos", "على اي فون بلدي"},
        ModuleTextRow{"ar", "exportPathPrefixAndroid", "تخزين"},
        ModuleTextRow{"ar", "menuApn", "نقطة الوصول"},
        ModuleTextRow{"ar", "warningOfGpsUnavailable", "نظام تحديد المواقع حل غير ثابت"},
        ModuleTextRow{"ar", "gettingSourceNode", "الحصول على . . . . . . ."},
        ModuleTextRow{"ar", "create", "جديد ."}, ModuleTextRow{"ar", "currentMark", "الآن ."},
        ModuleTextRow{"ar", "edit", "تحرير ."},
        ModuleTextRow{"ar", "exportButtonTextSuccess", "نعم ."}, ModuleTextRow{"ar", "on", "فتح ."},
        ModuleTextRow{"ar", "parametersModel", "نموذج ."}, ModuleTextRow{"ar", "pointId", "نقطة ."},
        ModuleTextRow{"ar", "start", "بداية ."}, ModuleTextRow{"ar", "stateError", "خطأ ."},
        ModuleTextRow{"ar", "working", "عمل ."}, ModuleTextRow{"ar", "ok", "حسناً"},
        ModuleTextRow{"ar", "stateNormal", "حَسَناً"}, ModuleTextRow{"ar", "allProjects", "المشاريع"},
        ModuleTextRow{"ar", "project", "المشاريع"},
        ModuleTextRow{"ar", "selectProject", "المشاريع"},
        ModuleTextRow{"ar", "tabLabelProject", "المشاريع"},
        ModuleTextRow{"ar", "earthHeightM", "الارتفاع ( م )"},
        ModuleTextRow{"ar", "samplingFrequency", "تردد أخذ العينات ( هرتز )"},
        ModuleTextRow{"ar", "ttsFixedPositioning", "حل ثابت"},
        ModuleTextRow{"ar", "ttsFloatPositioning", "تعويم الحل"},
        ModuleTextRow{"ar", "ttsSinglePositioning", "حل واحد"},
        ModuleTextRow{"ar", "ttsInvalidPositioning", "حل غير صالح"},
        ModuleTextRow{"ar", "ttsDeviceConnected", "جهاز اتصال"},
        ModuleTextRow{"ar", "ttsDeviceDisconnected", "الجهاز قطع الاتصال"},
        ModuleTextRow{"ar", "ttsCustom", "محطة ثابتة"},
        ModuleTextRow{"ar", "staticMeasurement", "محطة ثابتة"}));

}  // namespace
}  // namespace veyrun::l10n
