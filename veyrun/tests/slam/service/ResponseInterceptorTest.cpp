/*
 * Checks how an HTTP answer or failure is turned into one `ResultData`, and which of them leave a
 * line in the log. Answers go through `onResponse` as a table of status and body; failures go
 * through `resultError` for their message and `onError` for their logging. The log is read back
 * from temporary folders that belong to each fixture object, so line counts start at zero in each
 * test and table row.
 */
#include "slam/service/ResponseInterceptor.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "support/LogLines.h"
#include "support/TempFolders.h"

namespace veyrun {
namespace {

// One answer and what must become of it. An empty `message` or `data` means that the result must
// not have one, which differs from a JSON null: `nullData` expects a null value, `noData` expects
// nothing.
struct AnswerCase {
  const char* name;
  int status;
  QByteArray body;
  int code;
  std::optional<const char*> message;
  std::optional<QJsonValue> data;
  bool logged;
};

// GoogleTest finds this by argument lookup and prints the row's name instead of the raw bytes of
// the struct.
void PrintTo(const AnswerCase& row, std::ostream* out) {
  *out << row.name;
}

class AnswerTest : public ::testing::TestWithParam<AnswerCase> {
 protected:
  test::TempFolders folders;
};

TEST_P(AnswerTest, becomesOneResult) {
  const AnswerCase& row = GetParam();
  // The reason phrase is the same for all rows, so a row that expects "Reason" shows that the
  // message came from the HTTP status line and not from the body.
  const ResultData result =
      ResponseInterceptor::onResponse(row.status, "Reason", row.body, "/slam/get_work_status");
  EXPECT_EQ(result.state.code.value, row.code) << result.toString().toStdString();
  EXPECT_EQ(result.state.message,
            row.message ? std::optional(QString::fromUtf8(*row.message)) : std::nullopt);
  EXPECT_EQ(result.data, row.data);
  const QStringList lines = test::logLines(folders.get().appSupport);
  if (row.logged) {
    // Fatal, because the lines below index the first entry.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("E ResponseInterceptor::onResponse ResponseError===="))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("****/slam/get_work_status")) << lines[0].toStdString();
  } else {
    EXPECT_TRUE(lines.isEmpty());
  }
}

const QJsonObject statusObject{{"status", 3}};

// With HTTP 200 or 201 the body decides: `status` 0 or 2 succeeds with code 0, drops the message
// and keeps the data; other numbers give code 1 and keep the message. Numbers count by value, so
// 2.0 is 2 and 1e3 is an ordinary failing 1000. A field of the wrong type, or a fraction such as
// 0.5, also gives code 1 and is logged, while a body that is no JSON object fails without a log
// line or message. HTTP 202 and 204 become the code themselves, even when the body says `status`
// 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, AnswerTest,
    ::testing::Values(
        AnswerCase{"statusZero",
                   200,
                   R"({"status":0,"message":"ok","data":{"status":3}})",
                   0,
                   {},
                   QJsonValue(statusObject),
                   false},
        AnswerCase{"statusTwo",
                   201,
                   R"({"status":2,"data":[1]})",
                   0,
                   {},
                   QJsonValue(QJsonArray{1}),
                   false},
        AnswerCase{"wholeReal", 200, R"({"status":2.0,"data":5})", 0, {}, QJsonValue(5), false},
        AnswerCase{"exponent", 200, R"({"status":1e3,"message":"m"})", 1, "m", {}, false},
        AnswerCase{"nullData",
                   200,
                   R"({"status":0,"data":null})",
                   0,
                   {},
                   QJsonValue(QJsonValue::Null),
                   false},
        AnswerCase{"noData", 200, R"({"status":0})", 0, {}, {}, false},
        AnswerCase{
            "statusOne", 200, R"({"status":1,"message":"busy","data":1})", 1, "busy", {}, false},
        AnswerCase{"statusAbsent", 200, R"({"message":"who"})", 1, "who", {}, false},
        AnswerCase{"statusText", 200, R"({"status":"0","message":"txt"})", 1, "txt", {}, true},
        AnswerCase{
            "statusFraction", 200, R"({"status":0.5,"message":"half"})", 1, "half", {}, true},
        AnswerCase{"statusBool", 200, R"({"status":true})", 1, {}, {}, true},
        AnswerCase{"messageNotText", 200, R"({"status":0,"message":5})", 1, {}, {}, true},
        AnswerCase{"notJson", 200, "<html>", 1, {}, {}, false},
        AnswerCase{"array", 200, "[1,2]", 1, {}, {}, false},
        AnswerCase{"notUtf8",
                   200,
                   QByteArray("{\"status\":0,\"message\":\"\xff\xfe\"}"),
                   1,
                   {},
                   {},
                   false},
        AnswerCase{"empty", 200, "", 1, {}, {}, false},
        AnswerCase{"noContent", 204, "", 204, "Reason", {}, false},
        AnswerCase{"accepted", 202, R"({"status":0,"data":1})", 202, "Reason", {}, false}));

class FailureTest : public ::testing::Test {
 protected:
  test::TempFolders folders;
};

TEST_F(FailureTest, messageComesFromTheFailureOrTheAnswer) {
  struct Row {
    const char* name;
    HttpFailure failure;
    const char* message;
  };
  // The message is taken from the first source that has text: `message` in a JSON body, then the
  // reason phrase, then the failure's own text. A numeric 3 in the body is passed over for
  // "Internal Server Error", and an empty phrase leaves "HTTP 500".
  const Row rows[] = {
      {"noAnswer",
       {HttpErrorKind::connectionError, "connection refused on /x", {}, {}, {}},
       "connection refused on /x"},
      {"textBody",
       {HttpErrorKind::badResponse, "HTTP 500", 500, "Internal Server Error", "oops"},
       "Internal Server Error"},
      {"emptyBody", {HttpErrorKind::badResponse, "HTTP 404", 404, "Not Found", ""}, "Not Found"},
      {"objectWithMessage",
       {HttpErrorKind::badResponse, "HTTP 500", 500, "Internal Server Error",
        R"({"message":"disk full"})"},
       "disk full"},
      {"objectWithoutText",
       {HttpErrorKind::badResponse, "HTTP 500", 500, "Internal Server Error", R"({"message":3})"},
       "Internal Server Error"},
      {"noReasonPhrase", {HttpErrorKind::badResponse, "HTTP 500", 500, "", ""}, "HTTP 500"},
  };
  for (const Row& row : rows) {
    const ResultData result = resultError(row.failure);
    EXPECT_EQ(result.state.code, RpcCode::error()) << row.name;
    EXPECT_EQ(result.state.message, QString::fromUtf8(row.message)) << row.name;
    EXPECT_FALSE(result.data) << row.name;
    // The HTTP status is kept beside the code, since 404 and 500 both give the same error code;
    // without an answer it stays empty.
    EXPECT_EQ(result.httpStatus, row.failure.status) << row.name;
  }
}

TEST_F(FailureTest, errorsAreLoggedWithTheirKindButCancellationsAreNot) {
  (void)ResponseInterceptor::onError({HttpErrorKind::cancel, "Timeout.", {}, {}, {}});
  // Checked before the second failure, so the single line counted below can only come from that
  // one.
  EXPECT_TRUE(test::logLines(folders.get().appSupport).isEmpty());
  const ResultData refused = ResponseInterceptor::onError(
      {HttpErrorKind::connectionError, "connection refused on /slam/x", {}, {}, {}});
  EXPECT_EQ(refused.state.message, "connection refused on /slam/x");
  const QStringList lines = test::logLines(folders.get().appSupport);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].endsWith(
      "E ResponseInterceptor::onError connectionError:connection refused on /slam/x"))
      << lines[0].toStdString();
}

// A missing message and missing data both print as null, data prints as compact JSON, and message
// text has no quotes.
TEST(ResultDataTest, textForms) {
  EXPECT_EQ(ResultData::success(QJsonObject{{"a", 1}}).toString(),
            "ResultData{state: RpcError{code: 0, message: null}, data: {\"a\":1}}");
  EXPECT_EQ(ResultData::error(RpcState::error("no")).toString(),
            "ResultData{state: RpcError{code: 1, message: no}, data: null}");
  // Success depends on the code being a success code, not on the HTTP meaning of the number: 204
  // is an error here.
  EXPECT_FALSE(ResultData::error({RpcCode{204}, "No Content"}).isSuccess());
}

}  // namespace
}  // namespace veyrun
