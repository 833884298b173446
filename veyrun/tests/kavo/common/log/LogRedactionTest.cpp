/*
 * Runs redactSecrets over JSON, map-like text, query strings and mixtures of them, and compares
 * the whole result, so a case fails both when a secret stays and when text around it changes. A
 * table covers how far a value reaches in each notation, and a second test moves the keys through
 * a line to cover the search for them.
 */
#include "kavo/common/log/LogRedaction.h"

#include <gtest/gtest.h>

namespace kavo {
namespace {

// The texts are UTF-8, and name becomes the test's suffix, so it must be unique and made of
// letters, digits or underscores.
struct RedactionCase {
  const char* name;
  const char* input;
  const char* expected;
};

class LogRedactionTest : public ::testing::TestWithParam<RedactionCase> {};

TEST_P(LogRedactionTest, masksTheValuesOfSecretKeys) {
  EXPECT_EQ(redactSecrets(QString::fromUtf8(GetParam().input)).toStdString(), GetParam().expected);
}

// A quoted JSON value keeps its quotes and ends at the first unescaped one, while null and empty
// values stay as they are. In map text a comma ends the value only if another key follows: in
// "{password: a,b, c, user: u}" the mask covers "a,b, c" and stops before ", user:". Quotes and
// nested braces there are masked as part of the value, and an unclosed quote takes the rest of its
// line. A query value ends at the next ampersand, blank or closing quote.
INSTANTIATE_TEST_SUITE_P(
    Table, LogRedactionTest,
    ::testing::Values(
        RedactionCase{"jsonCompact", R"({"token":"abc.def","user":"u"})",
                      R"({"token":"***","user":"u"})"},
        RedactionCase{"jsonWithBlanks", R"({"password": "p@ss, word}", "id": 1})",
                      R"({"password": "***", "id": 1})"},
        RedactionCase{"jsonEscapedQuoteInValue", R"({"pwd":"a\"b\\","next":"x"})",
                      R"({"pwd":"***","next":"x"})"},
        RedactionCase{
            "jsonLongerKeysAnyCase",
            R"({"airPortToken":"t1","save_token":"t2","wifiPassword":"w","SECRET":"s"})",
            R"({"airPortToken":"***","save_token":"***","wifiPassword":"***","SECRET":"***"})"},
        RedactionCase{"jsonNumber", R"({"pin_pwd": 123456, "n": 2})",
                      R"({"pin_pwd": ***, "n": 2})"},
        RedactionCase{"jsonNullStays", R"({"token":null})", R"({"token":null})"},
        RedactionCase{"jsonInsideAJsonString", R"({"data":"{\"token\":\"ab\\\"c\",\"x\":\"y\"}"})",
                      R"({"data":"{\"token\":\"***\",\"x\":\"y\"}"})"},
        RedactionCase{"jsonUnterminatedValue", R"({"token":"abc)", R"({"token":"***)"},
        RedactionCase{"mapText", "{token: abc def, user: u}", "{token: ***, user: u}"},
        RedactionCase{"mapTextLastEntry", "{user: u, passwd: xyz}", "{user: u, passwd: ***}"},
        RedactionCase{"mapTextAtLineEnd", "login token: abc\r\nnext line",
                      "login token: ***\r\nnext line"},
        RedactionCase{"queryText", "GET /api?user=u&access_token=xyz&page=2 HTTP/1.1",
                      "GET /api?user=u&access_token=***&page=2 HTTP/1.1"},
        RedactionCase{"queryInsideJson", R"({"url":"http://h/a?secret=s1"})",
                      R"({"url":"http://h/a?secret=***"})"},
        RedactionCase{"severalInOneLine", R"(token=a {"password":"b"} {pwd: c})",
                      R"(token=*** {"password":"***"} {pwd: ***})"},
        RedactionCase{"mentionWithoutValue", "refresh token expired, please log in",
                      "refresh token expired, please log in"},
        RedactionCase{"emptyValuesStay", R"({"token":""} token= {token: , a: b})",
                      R"({"token":""} token= {token: , a: b})"},
        RedactionCase{"longerWordsCountAsKeys", "tokenizer ready; passwords: none",
                      "tokenizer ready; passwords: ***"},
        RedactionCase{"noSecret", "2024-05-01 13:45:12.345 I Global::init {a: 1}",
                      "2024-05-01 13:45:12.345 I Global::init {a: 1}"},
        RedactionCase{"chineseAroundIt", "登录 token: 秘密, 好", "登录 token: ***"},
        RedactionCase{"mapTextValueWithCommas", "{password: a,b, c, user: u}",
                      "{password: ***, user: u}"},
        RedactionCase{"mapTextQuotedValueWithSeparators", R"({password: "x, user: y}", id: 1})",
                      "{password: ***, id: 1}"},
        RedactionCase{"mapTextSingleQuotedValue", "{pwd: 'it, is: }', id: 1}", "{pwd: ***, id: 1}"},
        RedactionCase{"mapTextValueWithBraces", "{token: {a: 1, b: [2, 3]}, user: u}",
                      "{token: ***, user: u}"},
        RedactionCase{"mapTextValueWithBracesAtTheEnd", "{user: u, secret: x{y}z}",
                      "{user: u, secret: ***}"},
        RedactionCase{"mapTextUnclosedQuoteMasksTheRestOfTheLine",
                      "{password: ab\"c, user: u}\nnext line", "{password: ***\nnext line"},
        RedactionCase{"signsThatFoldToTheStemsLetters", "{pa\u017F\u017Fword: x, to\u212Aen: y}",
                      "{pa\u017F\u017Fword: ***, to\u212Aen: ***}"},
        RedactionCase{"mapTextNestedMapValues", "{wifi: {ssid: home, password: p,w}, id: 7}",
                      "{wifi: {ssid: home, password: ***}, id: 7}"}),
    [](const auto& info) { return std::string(info.param.name); });

// The search for a key looks at eight characters at a time: every key is found
// at every place in the line, at its start, across a block's edge and at its end.
TEST(LogRedactionKeyPlaceTest, aKeyIsFoundWhereverItStands) {
  // U+017F, the long s, and U+212A, the Kelvin sign, fold to s and k, so these spellings count as
  // password and token. The output must keep the key as it was written.
  for (const char* key : {"password", "PASSWD", "pwd", "Secret", "token", "pa\u017F\u017Fword",
                          "to\u212Aen", "userPwd", "save_token"}) {
    // The brace follows the lead, so the keys start at places 1 to 20, which meets each offset
    // within a block of eight at least twice.
    for (int before = 0; before < 20; ++before) {
      const QString lead(before, QLatin1Char('x'));
      const QString text = lead + QStringLiteral("{") + QString::fromUtf8(key) + ": v}";
      // Names the failing text, since all keys and places share one expectation.
      SCOPED_TRACE(text.toStdString());
      EXPECT_EQ(redactSecrets(text), lead + "{" + QString::fromUtf8(key) + ": ***}");
    }
  }
}

}  // namespace
}  // namespace kavo
