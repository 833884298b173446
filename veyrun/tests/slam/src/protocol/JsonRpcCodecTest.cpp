/*
 * Pins how JsonRpcCodec sorts incoming text and what it writes back. decode gives a variant
 * holding a refusal with an error code, a call, or an ignored message, and the tests pick the
 * alternative before they look inside. Refusals run as table rows through one parameterised test,
 * while calls and answers have tests of their own.
 */
#include "slam/src/protocol/JsonRpcCodec.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

struct RefusalCase {
  const char* name;
  QByteArray text;
  JsonRpcErrorCode code;
  bool answered;  // whether the refusal carries an id to answer
};

// Googletest finds this by argument type and prints the row's name in failure messages instead of
// the raw bytes of the struct.
void PrintTo(const RefusalCase& row, std::ostream* out) {
  *out << row.name;
}

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, isRefusedWithItsCode) {
  const JsonRpcIncoming incoming = JsonRpcCodec::decode(GetParam().text);
  const auto* refusal = std::get_if<JsonRpcRefusal>(&incoming);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->code, GetParam().code);
  EXPECT_EQ(refusal->id.has_value(), GetParam().answered);
}

// A refusal is answered even where no usable id could be read, as in notJson and batch.
// methodNotText is the exception: it is an object with the right version and no id, so it counts
// as a notification and gets no answer.
INSTANTIATE_TEST_SUITE_P(
    Rows, RefusalTest,
    ::testing::Values(RefusalCase{"notJson", "OnBattery", JsonRpcErrorCode::parseError, true},
                      RefusalCase{"batch",
                                  R"([{"jsonrpc":"2.0","method":"OnBattery","params":{}}])",
                                  JsonRpcErrorCode::invalidRequest, true},
                      RefusalCase{"noVersion", R"({"method":"OnBattery","params":{},"id":1})",
                                  JsonRpcErrorCode::invalidRequest, true},
                      RefusalCase{"methodNotText", R"({"jsonrpc":"2.0","method":5,"params":{}})",
                                  JsonRpcErrorCode::invalidRequest, false},
                      RefusalCase{"badId", R"({"jsonrpc":"2.0","method":"x","id":{}})",
                                  JsonRpcErrorCode::invalidRequest, true},
                      // The version is the text "2.0", not a number nor another text.
                      RefusalCase{"versionNumber", R"({"jsonrpc":2.0,"method":"x","id":1})",
                                  JsonRpcErrorCode::invalidRequest, true},
                      RefusalCase{"versionOther", R"({"jsonrpc":"2","method":"x","id":1})",
                                  JsonRpcErrorCode::invalidRequest, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonRpcCodecTest, callsKeepMethodParamsAndId) {
  const auto notification =
      JsonRpcCodec::decode(R"({"jsonrpc":"2.0","method":"OnBattery","params":{"a":1}})");
  const auto* call = std::get_if<JsonRpcCall>(&notification);
  ASSERT_TRUE(call);
  EXPECT_EQ(call->method, "OnBattery");
  EXPECT_EQ(call->params.toObject().value("a").toInt(), 1);
  EXPECT_FALSE(call->id);

  const auto request = JsonRpcCodec::decode(R"({"jsonrpc":"2.0","method":"OnSysTime","id":"r1"})");
  const auto* withId = std::get_if<JsonRpcCall>(&request);
  ASSERT_TRUE(withId);
  EXPECT_EQ(withId->id, QJsonValue("r1"));
  // Params left out come back as undefined, which keeps them apart from an empty object.
  EXPECT_TRUE(withId->params.isUndefined());

  // A response has no method, yet it is ignored rather than refused.
  EXPECT_TRUE(std::holds_alternative<JsonRpcIgnored>(
      JsonRpcCodec::decode(R"({"jsonrpc":"2.0","result":null,"id":3})")));
}

TEST(JsonRpcCodecTest, answersAreJsonRpcTwo) {
  const QJsonObject error = QJsonDocument::fromJson(JsonRpcCodec::errorResponse(
                                                        JsonRpcErrorCode::methodNotFound, "no", 7))
                                .object();
  EXPECT_EQ(error.value("jsonrpc").toString(), "2.0");
  EXPECT_EQ(error.value("id").toInt(), 7);
  EXPECT_EQ(error.value("error").toObject().value("code").toInt(), -32601);
  const QJsonObject result = QJsonDocument::fromJson(JsonRpcCodec::nullResult("a")).object();
  // An absent key would read as undefined, for which isNull is false, so result must really be
  // present and null.
  EXPECT_TRUE(result.contains("result"));
  EXPECT_TRUE(result.value("result").isNull());
  EXPECT_EQ(result.value("id").toString(), "a");
}

}  // namespace
}  // namespace veyrun
