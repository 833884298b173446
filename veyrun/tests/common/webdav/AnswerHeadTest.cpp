/*
 * Checks how the start of an HTTP answer is read from raw bytes, in two tables of cases. The first
 * feeds whole, cut-off and broken heads to readAnswerHead and compares the state, the status and
 * the head's length. The second wraps header fields in a 401 answer and checks whether
 * asksOnlyBasic finds Basic to be the only scheme offered. A new case is one more row in a table.
 */
#include "common/webdav/AnswerHead.h"

#include <gtest/gtest.h>

namespace veyrun {
namespace {

using State = AnswerHeadRead::State;

struct HeadCase {
  // This becomes part of the test's name, so it must be unique in its table and use only letters,
  // digits and underscores.
  const char* name;
  QByteArray bytes;
  State state;
  int status;
  qsizetype length;  // of a complete head
};

class AnswerHeadReadTest : public ::testing::TestWithParam<HeadCase> {};

// What is compared depends on the state: a malformed head has only its state checked, an
// incomplete one also its status, and a complete one its length too. The zeros in the other rows
// are therefore mostly fillers.
TEST_P(AnswerHeadReadTest, readsTheStatusAndWhereTheHeadEnds) {
  const HeadCase& row = GetParam();
  const AnswerHeadRead read = readAnswerHead(row.bytes);
  EXPECT_EQ(read.state, row.state);
  if (row.state == State::malformed) return;
  EXPECT_EQ(read.head.status, row.status);
  if (row.state == State::complete) {
    EXPECT_EQ(read.head.length, row.length);
  }
}

// The head is 43 bytes: 22 for the status line, 19 for the field and 2 for the blank line. Its
// first 30 bytes stop after "Content-", so the missing colon there means more is to come and not
// that the field is broken.
const QByteArray created = "HTTP/1.1 201 Created\r\nContent-Length: 3\r\n\r\n";

// The length counts the blank line but nothing after it: "interim" ends at 21 + 4 = 25, although
// the next answer has begun. A status is known as soon as its line is whole, so "statusLineOnly"
// gives 201 while incomplete. The NUL row passes its size of 46, because a plain literal would end
// at the NUL. The last row never ends its field and exceeds the limit, so it is malformed and not
// incomplete.
INSTANTIATE_TEST_SUITE_P(
    Rows, AnswerHeadReadTest,
    ::testing::Values(
        HeadCase{"created", created + "abc", State::complete, 201, created.size()},
        HeadCase{"bareNewlines", "HTTP/1.0 204\n\n", State::complete, 204, 14},
        HeadCase{"noReason", "HTTP/1.1 200\r\nA: b\r\n\r\n", State::complete, 200, 22},
        HeadCase{"interim", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201", State::complete, 100, 25},
        HeadCase{"statusLineOnly", "HTTP/1.1 201 Created\r\n", State::incomplete, 201, 0},
        HeadCase{"halfAField", created.left(30), State::incomplete, 201, 0},
        HeadCase{"nothingYet", "", State::incomplete, 0, 0},
        HeadCase{"partOfTheVersion", "HTT", State::incomplete, 0, 0},
        HeadCase{"notHttp", "SSH-2.0-OpenSSH\r\n\r\n", State::malformed, 0, 0},
        HeadCase{"http2Preface", "HTTP/2 200\r\n\r\n", State::malformed, 0, 0},
        HeadCase{"twoDigitStatus", "HTTP/1.1 20 OK\r\n\r\n", State::malformed, 0, 0},
        HeadCase{"statusGlued", "HTTP/1.1 2012\r\n\r\n", State::malformed, 0, 0},
        HeadCase{"statusBelow100", "HTTP/1.1 099 X\r\n\r\n", State::malformed, 0, 0},
        HeadCase{"fieldWithoutColon", "HTTP/1.1 200 OK\r\nnocolon\r\n\r\n", State::malformed, 0, 0},
        HeadCase{"blankFieldName", "HTTP/1.1 200 OK\r\n\r: 0\r\n\r\n", State::malformed, 0, 0},
        HeadCase{"blankBeforeColon", "HTTP/1.1 200 OK\r\nA : b\r\n\r\n", State::malformed, 0, 0},
        HeadCase{"foldedField", "HTTP/1.1 200 OK\r\nA: b\r\n c\r\n\r\n", State::malformed, 0, 0},
        // Qt's number conversion would stop at the NUL and take a length of 5.
        HeadCase{"nulInALength",
                 QByteArray("HTTP/1.1 201 Created\r\nContent-Length: 5\0 0\r\n\r\n", 46),
                 State::malformed, 0, 0},
        HeadCase{"carriageReturnInAValue", "HTTP/1.1 200 OK\r\nA: b\rc\r\n\r\n", State::malformed,
                 0, 0},
        HeadCase{"tabInAValue", "HTTP/1.1 200 OK\r\nA: b\tc\r\n\r\n", State::complete, 200, 27},
        HeadCase{"endlessHead", "HTTP/1.1 200 OK\r\nX: " + QByteArray(maxAnswerHeadBytes, 'x'),
                 State::malformed, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChallengeCase {
  const char* name;
  // Each field brings its own line end, because the test adds only the blank line that closes the
  // head.
  QByteArray fields;
  bool onlyBasic;
};

class AnswerHeadChallengeTest : public ::testing::TestWithParam<ChallengeCase> {};

// Only a server that asks for Basic alone may be sent the account in that form.
TEST_P(AnswerHeadChallengeTest, tellsAServerThatAsksForBasicAlone) {
  const AnswerHeadRead read =
      readAnswerHead("HTTP/1.1 401 Unauthorized\r\n" + GetParam().fields + "\r\n");
  // Without this stop, a head that failed to parse could pass for one of the rows that expect
  // false.
  ASSERT_EQ(read.state, State::complete);
  EXPECT_EQ(read.head.asksOnlyBasic(), GetParam().onlyBasic);
}

// Every challenge has to be looked at: in "basicAndDigestFields" the first field alone would give
// true. One field can also list several schemes, and an answer with no challenge does not count as
// asking for Basic.
INSTANTIATE_TEST_SUITE_P(
    Rows, AnswerHeadChallengeTest,
    ::testing::Values(
        ChallengeCase{"basic", "WWW-Authenticate: Basic realm=\"veyrun\"\r\n", true},
        ChallengeCase{"lowerCase", "www-authenticate: basic realm=x\r\n", true},
        ChallengeCase{"twoBasicFields",
                      "WWW-Authenticate: Basic realm=a\r\n"
                      "WWW-Authenticate: Basic realm=b\r\n",
                      true},
        ChallengeCase{"digest",
                      "WWW-Authenticate: Digest realm=\"veyrun\", nonce=\"n\", "
                      "algorithm=MD5, qop=\"auth\"\r\n",
                      false},
        ChallengeCase{"digestThenBasicInOneField",
                      "WWW-Authenticate: Digest realm=\"a\", nonce=\"n\", Basic realm=\"a\"\r\n",
                      false},
        ChallengeCase{"basicAndDigestFields",
                      "WWW-Authenticate: Basic realm=a\r\n"
                      "WWW-Authenticate: Digest realm=a, nonce=n\r\n",
                      false},
        ChallengeCase{"negotiate", "WWW-Authenticate: Negotiate\r\n", false},
        ChallengeCase{"noChallenge", "Content-Length: 0\r\n", false},
        ChallengeCase{"basicNamedInAnotherField", "X-Auth: Basic\r\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veyrun
